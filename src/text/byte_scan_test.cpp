#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace testoria {
namespace {

// Every place of the byte looked for, in runs long and short, so that each
// lands at each place of an eight-byte step and in the bytes after the last.
TEST(ByteScan, FindsTheFirstOfTwoBytesWhereverItIs) {
    for (std::size_t length = 0; length <= 24; ++length)
        for (std::size_t at = 0; at <= length; ++at) {
            std::string bytes(length, 'x');
            // Letters of Cyrillic UTF-8 around it: bytes with the high bit set.
            for (std::size_t i = 0; i < length; i += 3) bytes[i] = '\xD0';
            if (at < length) bytes[at] = at % 2 ? ',' : '"';
            if (at + 1 < length) bytes[at + 1] = ',';  // a later one changes nothing
            const char* found = findEitherByte(bytes.data(), bytes.data() + length, ',', '"');
            EXPECT_EQ(found - bytes.data(), static_cast<std::ptrdiff_t>(at)) << length << " bytes, at " << at;
        }
}

TEST(ByteScan, ControlCharactersAndNothingElse) {
    struct Case {
        unsigned char byte;
        bool control;
    };
    for (Case c : {Case{0x00, true},
                   {0x09, true},
                   {0x0A, true},
                   {0x0D, true},
                   {0x1A, true},
                   {0x1F, true},
                   {0x7F, true},
                   {0x20, false},
                   {'~', false},
                   {0x80, false},
                   {0xD0, false},
                   {0xFF, false}})
        for (std::size_t length : {1u, 7u, 8u, 9u, 17u})
            for (std::size_t at = 0; at < length; ++at) {
                std::string bytes(length, 'a');
                bytes[at] = static_cast<char>(c.byte);
                EXPECT_EQ(hasControlByte(bytes.data(), bytes.data() + length), c.control)
                    << "byte " << int(c.byte) << " at " << at << " of " << length;
            }
    const std::string text = "Скорость тела 41 м/с, \"ответ\"";
    EXPECT_FALSE(hasControlByte(text.data(), text.data() + text.size()));
}

}  // namespace
}  // namespace testoria
