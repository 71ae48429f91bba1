/*
 * Points the file and settings services at a private folder for the lifetime of one object, then
 * puts the former path back. On the way in and on the way out the writable path changes first and
 * the settings reload second, so the reload runs with the right path in place.
 */
#include "TestFolder.h"

#include "hostkit/files/Files.h"
#include "hostkit/files/Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hktest {
namespace {

// Parameterised tests have "/" in their names and the caller joins suite and test with "."; both
// become "_", so the result is a single path component.
std::string safeName(std::string s) {
    for (char& c : s) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return s;
}

} // namespace

TestFolder::TestFolder() {
    static std::atomic<unsigned> counter{0};
    std::string name = "folder";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = safeName(std::string(info->test_suite_name()) + "." + info->name());
    // The counter keeps apart two folders made within one test of one process.
    name += "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);

    fs::path dir = fs::path(HK_TEST_TMP) / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    // create_directories resets ec, so a failed removal before it is not reported here.
    if (ec)
        ADD_FAILURE() << "cannot create the test folder " << dir << ": " << ec.message();

    hostkit::Files& files = hostkit::Files::get();
    previousWritable_ = files.writablePath();
    files.setWritablePath(dir.string());
    // Read back from the service instead of taken from dir, because file() appends names directly
    // and needs the closing "/".
    path_ = files.writablePath();
    hostkit::Settings::get().reload();
}

TestFolder::~TestFolder() {
    hostkit::Files::get().setWritablePath(previousWritable_);
    hostkit::Settings::get().reload();
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TestFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << file(name);
}

// A file that cannot be opened reads as an empty string; use has() to tell missing from empty.
std::string TestFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFolder::has(const std::string& name) const {
    std::error_code ec;
    return fs::exists(file(name), ec);
}

} // namespace hktest
