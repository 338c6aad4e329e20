// Text that several readers share without a copy, kept as long as any of
// them holds it: a string, or the bytes of a file read whole into room of
// their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace testoria {

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string text) {
        auto kept = std::make_shared<const std::string>(std::move(text));
        view_ = *kept;
        owner_ = std::move(kept);
    }
    // `size` bytes from `bytes`, which `owner` keeps.
    SharedText(std::shared_ptr<const void> owner, const char* bytes, std::size_t size)
        : owner_(std::move(owner)), view_(bytes, size) {}

    std::string_view view() const { return view_; }
    std::size_t size() const { return view_.size(); }
    // Something is held (an empty text too).
    explicit operator bool() const { return owner_ != nullptr; }

private:
    std::shared_ptr<const void> owner_;
    std::string_view view_;
};

}  // namespace testoria
