#pragma once
// One stored response body: its bytes (owned) and the same bytes as text.

#include <cstddef>
#include <memory>
#include <string>

class Https {
public:
    Https(const char* bytes, size_t size);

    const char* getData() const { return data_.get(); }
    size_t getSize() const { return size_; }
    const std::string& getText() const { return text_; }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    std::string text_;
};
