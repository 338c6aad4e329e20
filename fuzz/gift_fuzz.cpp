// The GIFT reader on any text, then the topic file made of what it read and
// the GIFT written back. Nothing may crash or hang; the topic file keeps to
// the station's limits; and the GIFT written back reads as the same
// questions (those with a correct answer), without a note. Seeded with
// Moodle's own GIFT examples and fixtures.
#include <cstdint>
#include <string_view>

#include "bank_checks.h"
#include "banks/gift_reader.h"
#include "banks/gift_writer.h"

using namespace testoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Bank bank = readGift(text);
    for (const auto& q : bank.questions)
        if (q.answers.size() < 2) std::abort();
    bank.layout = {};  // a layout of the input's own making is not checked here
    for (auto& q : bank.questions) q.layout = {};
    checkTopic(topicFromBank(bank.title, bank.questions), false);

    GiftText gift = writeGift(bank, "fuzz");
    Bank again = readGift(gift.text);
    if (!again.notes.empty() || (again.title != bank.title && !again.questions.empty()) ||
        !sameQuestions(again.questions, writable(bank.questions)))
        std::abort();
    return 0;
}
