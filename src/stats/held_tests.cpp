/*
 * Builds the key of a student on a topic and keeps each journal text once under its digest, for
 * several threads at a time.
 */
#include "stats/held_tests.h"

namespace testoria {

// The separator keeps neighbouring fields apart: "ab" with "c" and "a" with "bc" give different
// keys.
std::string studentOnTopic(const JournalRow& end) {
    std::string key(end[topicFileColumn]);
    for (JournalColumn c : {surnameColumn, groupColumn, facultyColumn}) {
        key += '\x1f';
        key += end[c];
    }
    return key;
}

// `known` belongs to the calling thread and is consulted without the lock. Another thread may have
// stored the same digest already; `try_emplace` then leaves the kept text in place.
void TextStore::keep(const JournalRow& r, Known& known) {
    if (known.wordings.insert(r.wordingDigest).second) {
        std::lock_guard lock(mutex_);
        wordings_.try_emplace(r.wordingDigest, r[wordingColumn]);
    }
    // A digest of 0 marks a row without answers' texts to keep.
    if (r.textsDigest == 0 || !known.answers.insert(r.textsDigest).second) return;
    // Copied before the lock is taken, to hold it only for the insertion.
    std::array<std::string, journalMostAnswers> texts;
    for (int i = 0; i < journalMostAnswers; ++i) texts[i] = r.field[firstAnswerTextColumn + i];
    std::lock_guard lock(mutex_);
    answers_.try_emplace(r.textsDigest, std::move(texts));
}

// The digest must have been kept before; `at` throws for an unknown one.
const std::string& TextStore::wording(std::uint64_t digest) const {
    std::lock_guard lock(mutex_);
    return wordings_.at(digest);
}

const std::array<std::string, journalMostAnswers>& TextStore::answers(std::uint64_t digest) const {
    std::lock_guard lock(mutex_);
    return answers_.at(digest);
}

}  // namespace testoria
