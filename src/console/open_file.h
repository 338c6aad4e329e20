// The owner of one numbered file of the console: opened when it is made,
// closed when it goes, so a procedure's file is closed on every way out.
// Reading and writing still go through the console by number().
//
// close() is the close of the normal way: a file written or appended to can
// fail there (its last bytes reach the disk when it closes), and that error
// is thrown. The close when the handle goes is the close of an error already
// on its way out, so its own failure is not reported.
#pragma once

#include <string_view>
#include <utility>

#include "console/console.h"

namespace testoria {

class OpenFile {
public:
    OpenFile(Console& console, std::string_view name, int number, FileMode mode)
        : console_(&console), number_(number) {
        console.openFile(name, number, mode);
    }
    // A teacher's content file, for reading: UTF-8 or code page 866, as its
    // bytes tell (Console::openContentFile).
    static OpenFile content(Console& console, std::string_view name, int number) {
        console.openContentFile(name, number);
        return OpenFile(&console, number);
    }
    ~OpenFile() { closeQuietly(); }
    OpenFile(OpenFile&& other) noexcept
        : console_(std::exchange(other.console_, nullptr)), number_(other.number_) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            closeQuietly();
            console_ = std::exchange(other.console_, nullptr);
            number_ = other.number_;
        }
        return *this;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int number() const { return number_; }
    bool isOpen() const { return console_ != nullptr; }
    // False when an append was kept for later (Console::closeFile).
    bool close() {
        if (Console* c = std::exchange(console_, nullptr)) return c->closeFile(number_);
        return true;
    }

private:
    OpenFile(Console* console, int number) : console_(console), number_(number) {}
    void closeQuietly() noexcept {
        try {
            (void)close();
        } catch (...) {
        }
    }

    Console* console_;  // null once closed
    int number_;
};

}  // namespace testoria
