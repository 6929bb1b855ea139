#include "lib/cases/person_lines.h"

#include <array>
#include <cstdint>

#include "core/text_rules.h"
#include "core/utf8.h"

namespace kovrel {
namespace {

// What a code point is to a name: a capital, a small letter, a letter of a
// script without letter case, a mark inside a word, or none of these. The
// tables cover the alphabets names are written in here (Latin with its
// extensions, Greek, Cyrillic with the letters of Tatar, Kazakh, Bashkir and
// the other languages of the region, Armenian, Georgian, Hebrew, Arabic) and
// the scripts of East Asia; within a block whose capitals and small letters
// alternate, the parity decides.
enum class Letter { none, capital, small, caseless, mark };

// Even code points capitals, odd ones small (or the other way when
// `odd_capital`).
constexpr Letter by_parity(uint32_t cp, bool odd_capital = false) {
  return ((cp % 2 == 1) == odd_capital) ? Letter::capital : Letter::small;
}

Letter latin_extended_b(uint32_t cp) {
  // The capitals of U+0180–U+01CC; the rest of that range is small letters.
  static constexpr std::array<uint16_t, 41> kCapitals = {
      0x181, 0x182, 0x184, 0x186, 0x187, 0x189, 0x18A, 0x18B, 0x18E, 0x18F, 0x190,
      0x191, 0x193, 0x194, 0x196, 0x197, 0x198, 0x19C, 0x19D, 0x19F, 0x1A0, 0x1A2,
      0x1A4, 0x1A6, 0x1A7, 0x1A9, 0x1AC, 0x1AE, 0x1AF, 0x1B1, 0x1B2, 0x1B3, 0x1B5,
      0x1B7, 0x1B8, 0x1BC, 0x1C4, 0x1C5, 0x1C7, 0x1C8, 0x1CA};
  if (cp <= 0x1CC) {
    for (uint16_t c : kCapitals)
      if (c == cp) return Letter::capital;
    return cp == 0x1CB ? Letter::capital : Letter::small;
  }
  if (cp <= 0x1DC) return by_parity(cp, true);
  if (cp <= 0x1EF) return by_parity(cp);
  if (cp == 0x1F0 || cp == 0x1F3) return Letter::small;
  if (cp <= 0x1F2 || (cp >= 0x1F6 && cp <= 0x1F7)) return Letter::capital;
  return by_parity(cp);
}

Letter letter_of(uint32_t cp) {
  if (cp < 0x80) {
    if (cp >= 'A' && cp <= 'Z') return Letter::capital;
    if (cp >= 'a' && cp <= 'z') return Letter::small;
    return Letter::none;
  }
  if (cp == 0xAD) return Letter::mark;  // soft hyphen
  if (cp < 0xC0) return Letter::none;
  if (cp <= 0xFF) {
    if (cp == 0xD7 || cp == 0xF7) return Letter::none;
    return cp <= 0xDE ? Letter::capital : Letter::small;
  }
  if (cp <= 0x17F) {
    if (cp <= 0x137) return by_parity(cp);
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return Letter::small;
    if (cp <= 0x148) return by_parity(cp, true);
    if (cp == 0x178) return Letter::capital;
    if (cp <= 0x177) return by_parity(cp);
    return by_parity(cp, true);
  }
  if (cp <= 0x24F) return latin_extended_b(cp);
  if (cp <= 0x2AF) return Letter::small;  // phonetic letters
  if (cp <= 0x36F) return Letter::mark;   // modifier letters, combining marks
  if (cp <= 0x3FF) {                      // Greek
    if (cp == 0x386 || (cp >= 0x388 && cp <= 0x38F && cp != 0x38B && cp != 0x38D) ||
        (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) || cp == 0x3CF)
      return Letter::capital;
    if ((cp >= 0x3AC && cp <= 0x3CE) || cp == 0x390) return Letter::small;
    if (cp >= 0x3D8 && cp <= 0x3EF) return by_parity(cp);
    return cp >= 0x3D0 ? Letter::small : Letter::none;
  }
  if (cp <= 0x52F) {  // Cyrillic and its supplement
    if (cp <= 0x42F) return Letter::capital;
    if (cp <= 0x45F) return Letter::small;
    if (cp <= 0x481) return by_parity(cp);
    if (cp == 0x482) return Letter::none;
    if (cp <= 0x489) return Letter::mark;
    if (cp <= 0x4BF) return by_parity(cp);
    if (cp == 0x4C0) return Letter::capital;
    if (cp <= 0x4CE) return by_parity(cp, true);
    if (cp == 0x4CF) return Letter::small;
    return by_parity(cp);
  }
  if (cp >= 0x531 && cp <= 0x556) return Letter::capital;  // Armenian
  if (cp >= 0x560 && cp <= 0x588) return Letter::small;
  if (cp >= 0x591 && cp <= 0x5C7) return Letter::mark;  // Hebrew
  if (cp >= 0x5D0 && cp <= 0x5F2) return Letter::caseless;
  if (cp >= 0x600 && cp <= 0x6FF) {  // Arabic
    if ((cp >= 0x610 && cp <= 0x61A) || (cp >= 0x64B && cp <= 0x65F) || cp == 0x670 ||
        (cp >= 0x6D6 && cp <= 0x6ED))
      return Letter::mark;
    if ((cp >= 0x620 && cp <= 0x64A) || (cp >= 0x66E && cp <= 0x6D3) || cp == 0x6D5 ||
        (cp >= 0x6EE && cp <= 0x6EF) || (cp >= 0x6FA && cp <= 0x6FF))
      return Letter::caseless;
    return Letter::none;
  }
  if (cp >= 0x10A0 && cp <= 0x10CD) return Letter::capital;  // Georgian: the old capitals
  if (cp >= 0x10D0 && cp <= 0x10FF && cp != 0x10FB) return Letter::caseless;
  if (cp >= 0x1C90 && cp <= 0x1CBF) return Letter::capital;
  if ((cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF)) return Letter::mark;
  if (cp >= 0x1E00 && cp <= 0x1EFF) {
    if (cp >= 0x1E96 && cp <= 0x1E9D) return Letter::small;
    if (cp == 0x1E9E) return Letter::capital;
    return by_parity(cp);
  }
  if (cp >= 0x1F00 && cp <= 0x1FFF) return Letter::caseless;  // Greek with accents
  if ((cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || (cp >= 0x20D0 && cp <= 0x20FF))
    return Letter::mark;
  if ((cp >= 0x3041 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
      (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3))
    return Letter::caseless;
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0xFEFF)
    return Letter::mark;
  return Letter::none;
}

struct Char {
  uint32_t cp;
  size_t at, size;
};

std::vector<Char> chars_of(std::string_view s) {
  std::vector<Char> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    size_t n = decode_utf8_at(s, i, cp);
    out.push_back({cp, i, n});
    i += n;
  }
  return out;
}

bool is_digit(uint32_t cp) { return cp >= '0' && cp <= '9'; }

// ---------------------------------------------------------------- e-mails

bool local_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '%' || c == '+' || c == '-';
}
bool domain_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The addresses of `s` ([A-Za-z0-9._%+-]+ "@" [A-Za-z0-9.-]+ "." and two or
// more letters, leftmost first), each replaced by a blank in `rest`.
std::vector<std::string> take_emails(std::string_view s, std::string& rest) {
  std::vector<std::string> found;
  rest.clear();
  size_t copied = 0;  // `s` is copied into `rest` up to here
  size_t floor = 0;   // a local part starts at or after the last match
  for (size_t at = s.find('@'); at != std::string_view::npos; at = s.find('@', at + 1)) {
    if (at < floor) continue;
    size_t start = at;
    while (start > floor && local_char(s[start - 1])) --start;
    if (start == at) continue;
    size_t run_end = at + 1;
    while (run_end < s.size() && domain_char(s[run_end])) ++run_end;
    // The last "." of the domain run that two or more letters follow.
    size_t end = 0;
    for (size_t dot = run_end; dot-- > at + 2;) {
      if (s[dot] != '.') continue;
      size_t letters = dot + 1;
      while (letters < run_end && ascii_letter(s[letters])) ++letters;
      if (letters - dot - 1 >= 2) {
        end = letters;
        break;
      }
    }
    if (end == 0) continue;
    std::string address(s.substr(start, end - start));
    for (char& c : address)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    found.push_back(std::move(address));
    rest.append(s.substr(copied, start - copied));
    rest.push_back(' ');
    copied = floor = end;
    at = end - 1;
  }
  rest.append(s.substr(copied));
  return found;
}

// ----------------------------------------------------------------- phones

bool phone_separator(uint32_t cp) {
  return cp == '-' || cp == '(' || cp == ')' || cp == '.' || is_white_space(cp);
}

// Runs of a digit, five or more digits and separators, and a digit (a "+"
// may lead), each replaced by a blank in `rest`; the digits of those with
// seven or more.
std::vector<std::string> take_phones(std::string_view s, std::string& rest) {
  std::vector<std::string> found;
  rest.clear();
  const std::vector<Char> cs = chars_of(s);
  size_t copied = 0;
  for (size_t i = 0; i < cs.size();) {
    size_t start = i;
    if (cs[i].cp == '+' && i + 1 < cs.size() && is_digit(cs[i + 1].cp)) {
      ++i;
    } else if (!is_digit(cs[i].cp)) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t last_digit = i;
    while (j < cs.size() && (is_digit(cs[j].cp) || phone_separator(cs[j].cp))) {
      if (is_digit(cs[j].cp)) last_digit = j;
      ++j;
    }
    // From the first digit: the digit, five or more characters, a digit.
    if (last_digit - i < 6) {
      i = j;
      continue;
    }
    std::string digits;
    for (size_t k = i; k <= last_digit; ++k)
      if (is_digit(cs[k].cp)) digits.push_back(static_cast<char>(cs[k].cp));
    if (digits.size() >= 7) found.push_back(std::move(digits));
    rest.append(s.substr(copied, cs[start].at - copied));
    rest.push_back(' ');
    copied = cs[last_digit].at + cs[last_digit].size;
    i = last_digit + 1;
  }
  rest.append(s.substr(copied));
  return found;
}

// ------------------------------------------------------------------ names

bool chunk_break(uint32_t cp) {
  switch (cp) {
    case ',':
    case ';':
    case ':':
    case '/':
    case '(':
    case ')':
    case '[':
    case ']':
    case '"':
    case '\n':
    case 0xAB:    // «
    case 0xBB:    // »
    case 0x201C:  // “
    case 0x201D:  // ”
    case 0x201E:  // „
      return true;
    default:
      return false;
  }
}

// One word of a name: parts joined by "-", each a capital (or a caseless
// letter) followed by one or more small or caseless letters and marks.
bool name_word(const std::vector<Char>& cs, size_t from, size_t to) {
  size_t i = from;
  for (;;) {
    if (i >= to) return false;
    Letter first = letter_of(cs[i].cp);
    if (first != Letter::capital && first != Letter::caseless) return false;
    size_t k = i + 1;
    size_t letters = 0;
    for (; k < to; ++k) {
      Letter l = letter_of(cs[k].cp);
      if (l == Letter::small || l == Letter::caseless) {
        ++letters;
      } else if (l != Letter::mark) {
        break;
      }
    }
    if (letters == 0) return false;
    if (k == to) return true;
    if (cs[k].cp != '-') return false;
    i = k + 1;
  }
}

// Words that say who a person is, written with a capital at the start of a
// line or a preset choice ("Мама — …", "Опекун Эльмира …", "Ребёнок /
// подросток", "Классный руководитель …"): no part of a name. The page keeps
// the same list (web/common/privacy/people.js).
bool relation_word(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "Мама",      "Папа",        "Мать",     "Отец",        "Бабушка",      "Дедушка",
      "Брат",      "Сестра",      "Тётя",     "Тетя",        "Дядя",         "Опекун",
      "Опекунша",  "Попечитель",  "Отчим",    "Мачеха",      "Муж",          "Жена",
      "Супруг",    "Супруга",     "Сын",      "Дочь",        "Ребёнок",      "Ребенок",
      "Подросток", "Сам",         "Сама",     "Клиент",      "Клиентка",     "Партнёр",
      "Партнер",   "Родитель",    "Родители", "Родственник", "Родственница", "Представитель",
      "Учитель",   "Учительница", "Классный", "Классная",    "Воспитатель",  "Завуч",
      "Директор"};
  for (std::string_view w : kWords)
    if (w == word) return true;
  return false;
}

// Initials: one or more capitals each followed by "." ("А.", "А.В.").
bool initials(const std::vector<Char>& cs, size_t from, size_t to) {
  if (to - from < 2 || (to - from) % 2 != 0) return false;
  for (size_t i = from; i < to; i += 2) {
    if (letter_of(cs[i].cp) != Letter::capital || cs[i + 1].cp != '.') return false;
  }
  return true;
}

void names_in_chunk(std::string_view s, const std::vector<Char>& cs, size_t from, size_t to,
                    std::vector<std::string>& names) {
  std::string run;
  bool whole_word = false;
  auto flush = [&] {
    if (whole_word) names.push_back(run);
    run.clear();
    whole_word = false;
  };
  size_t i = from;
  while (i < to) {
    while (i < to && is_white_space(cs[i].cp)) ++i;
    if (i >= to) break;
    size_t end = i;
    while (end < to && !is_white_space(cs[end].cp)) ++end;
    size_t word_end = end;
    bool is_name = initials(cs, i, word_end);
    bool whole = false;
    if (!is_name) {
      // A word at the end of a sentence keeps its name without the stop.
      if (word_end - i > 1 && cs[word_end - 1].cp == '.') --word_end;
      whole = is_name = name_word(cs, i, word_end) &&
                        !relation_word(s.substr(
                            cs[i].at, cs[word_end - 1].at + cs[word_end - 1].size - cs[i].at));
    }
    if (is_name) {
      if (!run.empty()) run.push_back(' ');
      run.append(s.substr(cs[i].at, cs[word_end - 1].at + cs[word_end - 1].size - cs[i].at));
      whole_word = whole_word || whole;
    } else {
      flush();
    }
    i = end;
  }
  flush();
}

std::vector<std::string> names_in(std::string_view s) {
  std::vector<std::string> names;
  const std::vector<Char> cs = chars_of(s);
  size_t from = 0;
  for (size_t i = 0; i <= cs.size(); ++i) {
    if (i == cs.size() || chunk_break(cs[i].cp)) {
      if (i > from) names_in_chunk(s, cs, from, i, names);
      from = i + 1;
    }
  }
  return names;
}

// ------------------------------------------------------------------ dates

// The months by their written names, full or cut short, in every case, in
// Russian and English (the page's dates.js reads the same names).
struct MonthName {
  std::string_view name;
  int month;
};
constexpr MonthName kMonthNames[] = {
    {"январь", 1},    {"января", 1},   {"январю", 1},    {"январём", 1},   {"январем", 1},
    {"январе", 1},    {"янв", 1},      {"january", 1},   {"jan", 1},       {"февраль", 2},
    {"февраля", 2},   {"февралю", 2},  {"февралём", 2},  {"февралем", 2},  {"феврале", 2},
    {"фев", 2},       {"февр", 2},     {"february", 2},  {"feb", 2},       {"март", 3},
    {"марта", 3},     {"марту", 3},    {"мартом", 3},    {"марте", 3},     {"мар", 3},
    {"march", 3},     {"mar", 3},      {"апрель", 4},    {"апреля", 4},    {"апрелю", 4},
    {"апрелем", 4},   {"апреле", 4},   {"апр", 4},       {"april", 4},     {"apr", 4},
    {"май", 5},       {"мая", 5},      {"маю", 5},       {"маем", 5},      {"мае", 5},
    {"may", 5},       {"июнь", 6},     {"июня", 6},      {"июню", 6},      {"июнем", 6},
    {"июне", 6},      {"июн", 6},      {"june", 6},      {"jun", 6},       {"июль", 7},
    {"июля", 7},      {"июлю", 7},     {"июлем", 7},     {"июле", 7},      {"июл", 7},
    {"july", 7},      {"jul", 7},      {"август", 8},    {"августа", 8},   {"августу", 8},
    {"августом", 8},  {"августе", 8},  {"авг", 8},       {"august", 8},    {"aug", 8},
    {"сентябрь", 9},  {"сентября", 9}, {"сентябрю", 9},  {"сентябрём", 9}, {"сентябрем", 9},
    {"сентябре", 9},  {"сен", 9},      {"сент", 9},      {"september", 9}, {"sept", 9},
    {"sep", 9},       {"октябрь", 10}, {"октября", 10},  {"октябрю", 10},  {"октябрём", 10},
    {"октябрем", 10}, {"октябре", 10}, {"окт", 10},      {"october", 10},  {"oct", 10},
    {"ноябрь", 11},   {"ноября", 11},  {"ноябрю", 11},   {"ноябрём", 11},  {"ноябрем", 11},
    {"ноябре", 11},   {"ноя", 11},     {"нояб", 11},     {"november", 11}, {"nov", 11},
    {"декабрь", 12},  {"декабря", 12}, {"декабрю", 12},  {"декабрём", 12}, {"декабрем", 12},
    {"декабре", 12},  {"дек", 12},     {"december", 12}, {"dec", 12},
};

// The month of a written name in small letters; 0 for a word that is none.
int month_of(std::string_view word) {
  for (const MonthName& m : kMonthNames)
    if (m.name == word) return m.month;
  return 0;
}

bool valid_date(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string two_digits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

void push_iso(std::vector<std::string>& out, int y, int m, int d) {
  if (!valid_date(y, m, d)) return;
  std::string year = std::to_string(y);
  while (year.size() < 4) year.insert(year.begin(), '0');
  std::string iso = year + "-" + two_digits(m) + "-" + two_digits(d);
  for (const std::string& had : out)
    if (had == iso) return;
  out.push_back(std::move(iso));
}

// A run of `min` to `max` digits at s[i] that no other digit follows: its
// value and length, and i moved past it.
bool number_at(std::string_view s, size_t& i, size_t min, size_t max, int& value,
               size_t* length = nullptr) {
  size_t start = i;
  value = 0;
  while (i < s.size() && i - start < max && s[i] >= '0' && s[i] <= '9')
    value = value * 10 + (s[i++] - '0');
  if (length) *length = i - start;
  return i - start >= min && (i >= s.size() || s[i] < '0' || s[i] > '9');
}

// A blank between a date's parts: a space or a no-break space.
bool blank_at(std::string_view s, size_t& i) {
  if (i < s.size() && s[i] == ' ') return ++i, true;
  if (s.substr(i, 2) == "\xC2\xA0") return i += 2, true;
  return false;
}

size_t skip_blanks(std::string_view s, size_t i) {
  while (blank_at(s, i)) {
  }
  return i;
}

// The separator between a date's numbers: ".", "/" or "-" with a blank on
// either side or none, or a blank alone; `slash` tells whether it was "/".
bool separator_at(std::string_view s, size_t& i, bool& slash) {
  size_t j = i;
  blank_at(s, j);
  if (j < s.size() && (s[j] == '.' || s[j] == '/' || s[j] == '-')) {
    slash = slash || s[j] == '/';
    ++j;
    blank_at(s, j);
    i = j;
    return true;
  }
  if (j == i) return false;
  i = j;
  return true;
}

// Capitals as small letters (Latin and Cyrillic): month names are compared so.
std::string lower_letters(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    size_t n = decode_utf8_at(s, i, cp);
    if (n == 1 && cp >= 'A' && cp <= 'Z') {
      out.push_back(static_cast<char>(cp - 'A' + 'a'));
    } else if (n == 2 && cp >= 0x410 && cp <= 0x42F) {
      cp += 0x20;
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (n == 2 && cp == 0x401) {
      out += "ё";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

// The run of letters (Latin or Cyrillic) at s[i], i moved past it.
std::string_view word_at(std::string_view s, size_t& i) {
  size_t start = i;
  while (i < s.size()) {
    uint32_t cp;
    size_t n = decode_utf8_at(s, i, cp);
    bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 0x430 && cp <= 0x44F) || cp == 0x451;
    if (!letter) break;
    i += n;
  }
  return s.substr(start, i - start);
}

bool word_is(std::string_view s, size_t& i, std::string_view word) {
  if (s.substr(i, word.size()) != word) return false;
  i += word.size();
  return true;
}

// Whether only an optional "г", "г.", "год" or "года" (after blanks) is left.
bool year_word_only(std::string_view s, size_t i) {
  i = skip_blanks(s, i);
  std::string_view tail = s.substr(i);
  return tail.empty() || tail == "г" || tail == "г." || tail == "год" || tail == "года";
}

// A day's ordinal ending: "-го", "-е", "го", "е", "ое", "st", "nd", "rd", "th".
void skip_ordinal(std::string_view s, size_t& i) {
  size_t j = i;
  if (j < s.size() && s[j] == '-') ++j;
  for (std::string_view end : {"го", "ое", "е", "st", "nd", "rd", "th"}) {
    if (word_is(s, j, end)) {
      i = j;
      return;
    }
  }
}

// Both centuries of a two-digit year, this one's first.
std::vector<int> years_of(int year, size_t digits) {
  if (digits == 4) return {year};
  return {2000 + year, 1900 + year};
}

// "19.08.2012", "19 08 2012", "08/19/2012", "05/03/2012" (either order),
// "19.08.12": the day first, the month first where the second number cannot
// be a month, and both where "/" leaves it open.
bool numeric_date(std::string_view s, size_t i, int day, std::vector<std::string>& out) {
  bool slash = false;
  int month = 0, year = 0;
  size_t digits = 0;
  if (!separator_at(s, i, slash) || !number_at(s, i, 1, 2, month) || !separator_at(s, i, slash))
    return false;
  if (!number_at(s, i, 2, 4, year, &digits) || digits == 3 || !year_word_only(s, i)) return true;
  for (int y : years_of(year, digits)) {
    push_iso(out, y, month, day);
    if (slash || month > 12) push_iso(out, y, day, month);
  }
  return true;
}

// "19 авг. 2012", "19-го августа 2012 г.", "19th of August 2012".
void day_and_month_name(std::string_view s, size_t i, int day, std::vector<std::string>& out) {
  skip_ordinal(s, i);
  i = skip_blanks(s, i);
  size_t of = i;
  if (word_is(s, of, "of") && blank_at(s, of)) i = skip_blanks(s, of);
  int month = month_of(word_at(s, i));
  if (month == 0) return;
  if (i < s.size() && s[i] == '.') ++i;
  if (i < s.size() && s[i] == ',') ++i;
  i = skip_blanks(s, i);
  int year = 0;
  size_t digits = 0;
  if (!number_at(s, i, 2, 4, year, &digits) || digits == 3 || !year_word_only(s, i)) return;
  for (int y : years_of(year, digits)) push_iso(out, y, month, day);
}

// "August 19, 2012", "Aug. 19 2012".
void month_name_and_day(std::string_view s, std::vector<std::string>& out) {
  size_t i = 0;
  int month = month_of(word_at(s, i));
  if (month == 0) return;
  if (i < s.size() && s[i] == '.') ++i;
  i = skip_blanks(s, i);
  int day = 0, year = 0;
  if (!number_at(s, i, 1, 2, day)) return;
  for (std::string_view end : {"st", "nd", "rd", "th"})
    if (word_is(s, i, end)) break;
  if (i < s.size() && s[i] == ',') ++i;
  size_t year_at = skip_blanks(s, i);
  i = year_at;
  if (year_at > 0 && number_at(s, i, 4, 4, year) && year_word_only(s, i))
    push_iso(out, year, month, day);
}

}  // namespace

LinePeople people_in_line(std::string_view line) {
  LinePeople out;
  std::string_view s = trim_ws(line);
  std::string without_emails, rest;
  out.emails = take_emails(s, without_emails);
  out.phones = take_phones(without_emails, rest);
  out.names = names_in(rest);
  return out;
}

std::vector<std::string> iso_birth_dates(std::string_view value) {
  std::vector<std::string> out;
  const std::string lowered = lower_letters(trim_ws(value));
  std::string_view s = lowered;
  int a = 0, b = 0, c = 0;
  size_t i = 0, digits = 0;
  if (s.empty()) return out;
  if (!(s[0] >= '0' && s[0] <= '9')) {
    month_name_and_day(s, out);
    return out;
  }
  number_at(s, i, 1, 4, a, &digits);
  if (digits == 4 && i < s.size() && s[i] == '-') {
    // YYYY-MM-DD, with a time after "T" or a blank.
    size_t j = i + 1;
    if (number_at(s, j, 1, 2, b) && j < s.size() && s[j] == '-' &&
        (++j, number_at(s, j, 1, 2, c)) && (j == s.size() || s[j] == 't' || s[j] == ' ')) {
      push_iso(out, a, b, c);
      return out;
    }
  }
  if (digits == 4) {
    // "2012.08.19", "2012 08 19".
    bool slash = false;
    if (separator_at(s, i, slash) && number_at(s, i, 1, 2, b) && separator_at(s, i, slash) &&
        number_at(s, i, 1, 2, c) && year_word_only(s, i))
      push_iso(out, a, b, c);
    return out;
  }
  if (digits > 2) return out;
  if (!numeric_date(s, i, a, out)) day_and_month_name(s, i, a, out);
  return out;
}

}  // namespace kovrel
