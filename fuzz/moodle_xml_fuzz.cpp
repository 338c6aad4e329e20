// The Moodle XML reader on any bytes, then the topic file made of what it
// read and the XML written back. Nothing may crash or hang; the topic file
// keeps to the station's limits; and the XML written back reads as the same
// questions (those with a correct answer), without a note. Seeded with
// Moodle's own XML fixtures.
#include <cstdint>
#include <string_view>

#include "bank_checks.h"
#include "banks/moodle_xml.h"

using namespace testoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Bank bank = readMoodleXml(text);
    for (const auto& q : bank.questions)
        if (q.answers.size() < 2) std::abort();
    bank.layout = {};
    for (auto& q : bank.questions) q.layout = {};
    checkTopic(topicFromBank(bank.title, bank.questions), false);

    XmlText xml = writeMoodleXml(bank, "fuzz");
    Bank again = readMoodleXml(xml.text);
    if (!again.notes.empty() || (again.title != bank.title && !again.questions.empty()) ||
        !sameQuestions(again.questions, writable(bank.questions)))
        std::abort();
    return 0;
}
