// The export on any topic file, in GIFT and in Moodle XML, and the import of
// what it wrote. Nothing may crash or hang; the bank reads back without an
// error; importing again what the import wrote gives the same topic file; and
// a topic file the station reads cleanly (no note about it, every question
// with a correct answer and two answers or more, none empty, CR LF or LF lines alike, no
// control characters, no line the station would split) comes back byte for
// byte. Seeded with the sample content and Moodle's fixtures.
#include <cstdint>
#include <string>

#include "bank_checks.h"
#include "banks/bank_from_topic.h"
#include "banks/gift_reader.h"
#include "banks/gift_writer.h"
#include "banks/moodle_xml.h"
#include "fuzz_content_dir.h"

using namespace testoria;

namespace {

// The topic file the import writes for a bank.
std::string imported(const Bank& bank) {
    return topicFromBank(bank.title, bank.questions, bank.layout).bytes;
}

std::string exportedThenImported(const Bank& bank, bool xml) {
    Bank again =
        xml ? readMoodleXml(writeMoodleXml(bank, "fuzz").text) : readGift(writeGift(bank, "fuzz").text);
    for (const auto& n : again.notes)
        if (n.error) std::abort();
    return imported(again);
}

// Whether the file is one the round trip must give back unchanged.
bool plainTopic(std::string_view bytes, const Bank& bank) {
    if (!bank.notes.empty() || bank.questions.empty()) return false;
    for (const auto& q : bank.questions) {
        int correct = 0;
        for (const auto& a : q.answers) {
            correct += a.correct ? 1 : 0;
            if (a.text.empty()) return false;
        }
        if (correct == 0 || q.answers.size() < 2) return false;
    }
    bool crlf = bytes.find("\r\n") != std::string_view::npos;
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            if (crlf != (i > 0 && bytes[i - 1] == '\r')) return false;
            lineLength = 0;
            continue;
        }
        if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
        if (c < 32 && c != '\r') return false;
        if (c == 127 || ++lineLength > 200) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzContentDir dir;
    dir.write("11.QZ", data, size);
    Bank bank = bankFromTopic(dir.path(), "11.QZ");
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool plain = plainTopic(bytes, bank);
    for (bool xml : {false, true}) {
        std::string once = exportedThenImported(bank, xml);
        if (plain && once != bytes) std::abort();
        dir.write("12.QZ", reinterpret_cast<const std::uint8_t*>(once.data()), once.size());
        Bank second = bankFromTopic(dir.path(), "12.QZ");
        if (!second.questions.empty() && exportedThenImported(second, xml) != once) std::abort();
    }
    return 0;
}
