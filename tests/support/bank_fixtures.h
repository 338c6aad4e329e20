// For tests: small question banks of a learning platform, as a teacher would
// bring them, each of which becomes a topic file of three questions.
#pragma once

#include <string>

namespace testoria::fixtures {

// Moodle's GIFT: a category, names, comments, feedback, a multiple response
// question with weights, an HTML text, an escape, and a true/false question
// that the station cannot ask.
inline const std::string giftBank =
    "// Кинематика, первый курс\n"
    "$CATEGORY: $course$/top/Физика/Кинематика\n"
    "\n"
    "::Предмет::Что изучает кинематика? {\n"
    "  =Движение тел без учёта его причин#Верно\n"
    "  ~Причины движения тел#Это динамика\n"
    "  ~Равновесие тел\n"
    "}\n"
    "\n"
    "::Единицы::[html]<p>Какие из единиц — единицы <b>скорости</b>?</p> {\n"
    "  ~%50%метр в секунду\n"
    "  ~%50%километр в час\n"
    "  ~%-100%метр\n"
    "  ####Скорость: путь за время.\n"
    "}\n"
    "\n"
    "::Утверждение::Ускорение всегда направлено по скорости. {FALSE}\n"
    "\n"
    "Ускорение \\= это {~скорость тела =изменение скорости за единицу времени}\n";

// Aiken: one correct letter each.
inline const std::string aikenBank =
    "Какова единица скорости?\n"
    "A. метр\n"
    "B. метр в секунду\n"
    "C. секунда\n"
    "ANSWER: B\n"
    "\n"
    "Что изучает кинематика?\n"
    "A) Движение тел без учёта его причин\n"
    "B) Причины движения тел\n"
    "ANSWER: A\n"
    "\n"
    "Ускорение - это\n"
    "A. скорость тела\n"
    "B. изменение скорости за единицу времени\n"
    "ANSWER: B\n";

}  // namespace testoria::fixtures
