// What identifies people in the free lines of the stored records ("Петрова
// Анна Сергеевна, мать, 8 916 123-45-67", "супруг, Петров А. В.", a card's
// title): the names, the phone numbers and the e-mail addresses written in
// them, and the ISO dates a stored birth date may mean. The page reads the
// lines it has not stored yet by the same rules (contactsIn and isoDates in
// web/common/privacy/); tests/fixtures/person-lines.json holds the cases
// both halves are checked against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovrel {

struct LinePeople {
  // Each run of name words ("Петрова Анна Сергеевна", "Петров А. В."): words
  // of letters of any alphabet that start with a capital (a script without
  // letter case counts as capitals) and go on in small letters, parts joined
  // by "-", and initials; a run holds at least one whole word.
  std::vector<std::string> names;
  // The digits of each run of seven digits or more, separators (blanks,
  // "-", "(", ")", ".") between them allowed.
  std::vector<std::string> phones;
  // E-mail addresses, in small letters.
  std::vector<std::string> emails;
};

// The names, phones and e-mail addresses of one line. Runs of names stop at
// "," ";" ":" "/" "(" ")" "«" "»" quotes, brackets and line breaks, and at
// any word that is no name.
LinePeople people_in_line(std::string_view line);

// The ISO dates ("YYYY-MM-DD") a stored date may mean: "2012-02-29",
// "29.02.2012" (with ".", "/", "-" or a blank between the numbers, mixed),
// "5.3.2013", "2012.08.19", "5 марта 2013 г.", "19 авг. 2012", "August 19,
// 2012"; "05.03.13" gives both centuries, "05/03/2012" both orders, and
// "08/19/2012" the month first; none for a value that is no valid date.
std::vector<std::string> iso_birth_dates(std::string_view value);

}  // namespace kovrel
