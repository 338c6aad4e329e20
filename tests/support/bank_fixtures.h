// For tests: small question banks of a learning platform, as a teacher would
// bring them, each of which becomes a topic file of three questions.
#pragma once

#include <string>

namespace testoria::fixtures {

// Moodle's GIFT: a category, names, comments, feedback, a multiple response
// question with weights, an HTML text, an escape, and a true/false question,
// which becomes two answers: four questions.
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

// Moodle XML as Moodle exports it: a category, an HTML text in CDATA with
// entities, a single-answer and a multiple-answer question, a true/false one
// and an essay the station cannot ask: three questions.
inline const std::string xmlBank =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<quiz>\n"
    "  <question type=\"category\"><category><text>$course$/top/Физика/Кинематика</text></category>"
    "</question>\n"
    "  <question type=\"multichoice\">\n"
    "    <name><text>Предмет</text></name>\n"
    "    <questiontext format=\"html\"><text><![CDATA[<p>Что изучает &laquo;кинематика&raquo;?</p>]]></text>"
    "</questiontext>\n"
    "    <single>true</single>\n"
    "    <answer fraction=\"100\" format=\"html\"><text>&lt;p&gt;Движение тел без учёта его причин&lt;/p&gt;"
    "</text></answer>\n"
    "    <answer fraction=\"0\" format=\"html\"><text>Причины движения тел</text></answer>\n"
    "  </question>\n"
    "  <question type=\"multichoice\">\n"
    "    <questiontext format=\"moodle_auto_format\"><text>Какие из единиц &#8212; единицы скорости?</text>"
    "</questiontext>\n"
    "    <single>false</single>\n"
    "    <answer fraction=\"50\"><text>метр в секунду</text></answer>\n"
    "    <answer fraction=\"50\"><text>километр в час</text></answer>\n"
    "    <answer fraction=\"-100\"><text>метр</text></answer>\n"
    "  </question>\n"
    "  <question type=\"truefalse\">\n"
    "    <questiontext format=\"html\"><text>Ускорение всегда направлено по скорости.</text></questiontext>\n"
    "    <answer fraction=\"0\"><text>true</text></answer>\n"
    "    <answer fraction=\"100\"><text>false</text></answer>\n"
    "  </question>\n"
    "  <question type=\"essay\"><questiontext><text>Опишите опыт.</text></questiontext></question>\n"
    "</quiz>\n";

}  // namespace testoria::fixtures
