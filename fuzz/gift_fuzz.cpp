// The GIFT reader on any text, then the topic file made of what it read and
// the GIFT written back. Nothing may crash or hang; the topic file keeps to
// the station's limits (no empty line, lines of at most 78 characters, at
// most nine answers, a record for every question); and the GIFT written back
// reads as the same questions, without a note.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "banks/gift_reader.h"
#include "banks/gift_writer.h"
#include "banks/topic_from_bank.h"

using namespace testoria;

namespace {

bool sameQuestions(const std::vector<BankQuestion>& a, const std::vector<BankQuestion>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].answers.size() != b[i].answers.size()) return false;
        for (std::size_t k = 0; k < a[i].answers.size(); ++k)
            if (a[i].answers[k].text != b[i].answers[k].text ||
                a[i].answers[k].correct != b[i].answers[k].correct)
                return false;
    }
    return true;
}

void checkTopic(const TopicFileText& topic) {
    std::string_view bytes = topic.bytes;
    int records = 0, answers = 0;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        auto end = bytes.find("\r\n");
        if (end == std::string_view::npos) std::abort();
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 2);
        ++lineNumber;
        if (line.size() > 79) std::abort();
        if (lineNumber <= 2) continue;  // the count and the title
        if (line.empty()) std::abort();
        if (line[0] == '*') {
            if (line.size() > 1) ++records;
            answers = 0;
        } else if ((line[0] == '$' || line[0] == '?') && ++answers > 9) {
            std::abort();
        }
    }
    if (records != topic.questions) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Bank bank = readGift(text);
    for (const auto& q : bank.questions)
        if (q.answers.empty()) std::abort();
    checkTopic(topicFromBank(bank.title, bank.questions));

    GiftText gift = writeGift(bank, "fuzz");
    Bank again = readGift(gift.text);
    std::vector<BankQuestion> written;
    for (const auto& q : bank.questions)
        for (const auto& a : q.answers)
            if (a.correct) {
                written.push_back(q);
                break;
            }
    if (!again.notes.empty() || again.title != bank.title || !sameQuestions(again.questions, written))
        std::abort();
    return 0;
}
