#pragma once
// A fresh, empty writable folder for one test. It is created under HK_TEST_TMP with a name unique
// to the test and the process (ctest runs tests in parallel), the file services and the settings
// store are pointed at it, and it is removed again when the object goes away.

#include <string>

namespace hktest {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder, ending with "/" like the writable path.
    const std::string& path() const { return path_; }
    // The full path of a name inside the folder.
    std::string file(const std::string& name) const { return path_ + name; }

    // Helpers for tests that prepare or inspect files directly.
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const;

private:
    std::string path_;
    std::string previousWritable_;
};

} // namespace hktest
