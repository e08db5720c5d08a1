#include "core/switches.h"

#include "core/appstate.h"

namespace {

// No switch: the interactive program as it always was. Constant, so that the
// global needs no start-up code.
constexpr Switches kNoSwitches = {false, kAttended, false, false, -1, false, 0, false, {nullptr, 0}, {nullptr, 0},
                                  nullptr, kSwitchesFine, {nullptr, 0}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One word: up to a blank outside quotes.
struct Word {
  const char* start;
  const char* end;
  bool quoted;
};

bool NextWord(const char*& p, Word* word) {
  while (IsBlank(*p)) p++;
  if (*p == 0) return false;
  word->start = p;
  word->quoted = false;
  bool inQuotes = false;
  while (*p != 0 && (inQuotes || !IsBlank(*p))) {
    if (*p == '"') {
      inQuotes = !inQuotes;
      word->quoted = true;
    }
    p++;
  }
  word->end = p;
  return true;
}

// The characters of a piece with its quotes left out; 0 at the end.
struct Unquoted {
  const char* p;
  const char* end;
  char Next() {
    while (p < end && *p == '"') p++;
    return p < end ? *p++ : 0;
  }
};

char FirstChar(const Word& word) {
  Unquoted u{word.start, word.end};
  return u.Next();
}

// Whether word begins with name (any case); *value is then what follows it.
bool StartsWith(const Word& word, const char* name, CommandLinePiece* value) {
  Unquoted u{word.start, word.end};
  for (const char* n = name; *n != 0; n++)
    if (Upper(u.Next()) != *n) return false;
  value->start = u.p;
  value->length = static_cast<int32_t>(word.end - u.p);
  return true;
}

bool IsEmpty(const CommandLinePiece& piece) {
  Unquoted u{piece.start, piece.start + piece.length};
  char c;
  while ((c = u.Next()) != 0)
    if (!IsBlank(c)) return false;
  return true;
}

bool SameWord(const CommandLinePiece& piece, const char* word) {
  Unquoted u{piece.start, piece.start + piece.length};
  for (const char* w = word; *w != 0; w++)
    if (Upper(u.Next()) != *w) return false;
  return u.Next() == 0;
}

// "all", or digits 0 to 8 separated by commas (nothing at all: no group).
bool ParseGroups(const CommandLinePiece& piece, uint16_t* groups) {
  *groups = 0;
  if (SameWord(piece, "ALL")) {
    *groups = (1u << kGroupCount) - 1;
    return true;
  }
  Unquoted u{piece.start, piece.start + piece.length};
  char c = u.Next();
  if (c == 0) return true;
  for (;;) {
    if (c < '0' || c >= '0' + kGroupCount) return false;
    *groups = static_cast<uint16_t>(*groups | (1u << (c - '0')));
    c = u.Next();
    if (c == 0) return true;
    if (c != ',') return false;
    c = u.Next();
  }
}

// A drive with its root ("C:\", "C:/") or a share ("\\server\share").
bool IsFullPath(const CommandLinePiece& piece) {
  Unquoted u{piece.start, piece.start + piece.length};
  char c = u.Next();
  while (IsBlank(c)) c = u.Next();
  char second = u.Next();
  char third = u.Next();
  if (c == '\\' && second == '\\') return third != 0 && third != '\\';
  c = Upper(c);
  return c >= 'A' && c <= 'Z' && second == ':' && (third == '\\' || third == '/');
}

bool Fail(Switches* out, int32_t problem, const Word& word) {
  out->problem = problem;
  out->problemWord = {word.start, static_cast<int32_t>(word.end - word.start)};
  return false;
}

// One switch word; false when it makes the line invalid. p moves on past the
// words an unquoted destination takes.
bool TakeSwitch(const Word& word, const char*& p, bool* seen, Switches* out) {
  CommandLinePiece value;
  int id = -1;
  for (int i = 0; i < kSwitchCount && id < 0; i++) {
    const char* name = kSwitchNames[i];
    if (!StartsWith(word, name, &value)) continue;
    bool takesValue = name[lstrlenA(name) - 1] == '=';
    Unquoted rest{value.start, value.start + value.length};
    if (takesValue || rest.Next() == 0) id = i;
  }
  if (id < 0) return Fail(out, kUnknownSwitch, word);
  if (seen[id]) return Fail(out, kRepeatedSwitch, word);
  seen[id] = true;
  switch (id) {
    case kSwitchSilent:
    case kSwitchPassive:
      if (out->mode != kAttended) return Fail(out, kSilentAndPassive, word);
      out->mode = id == kSwitchSilent ? kSilent : kPassive;
      break;
    case kSwitchDestination:
      if (!word.quoted) {
        // The words up to the next switch belong to the folder.
        const char* q = p;
        Word next;
        while (NextWord(q, &next) && FirstChar(next) != '/') {
          value.length = static_cast<int32_t>(next.end - value.start);
          p = q;
        }
      }
      if (!IsFullPath(value)) return Fail(out, kRelativeDestination, word);
      out->hasDestination = true;
      out->destination = value;
      break;
    case kSwitchComponents:
      if (!ParseGroups(value, &out->components)) return Fail(out, kBadGroups, word);
      out->hasComponents = true;
      break;
    case kSwitchLanguage:
      if (SameWord(value, "CS"))
        out->language = 1;
      else if (SameWord(value, "EN"))
        out->language = 0;
      else
        return Fail(out, kBadLanguage, word);
      break;
    case kSwitchAllUsers:
      out->allUsers = true;
      break;
    case kSwitchLog:
      if (IsEmpty(value)) return Fail(out, kEmptyValue, word);
      out->log = value;
      break;
    case kSwitchUninstall:
      out->uninstall = true;
      break;
  }
  return true;
}

}  // namespace

Switches switches = kNoSwitches;

void ParseCommandLine(const char* line, Switches* out) {
  *out = kNoSwitches;
  out->commandLine = line;
  if (!line) return;
  const char* p = line;
  Word word;
  if (!NextWord(p, &word)) return;  // the program's own name
  const char* words = p;
  // A line without any switch is ignored, whatever it holds.
  while (NextWord(p, &word))
    if (FirstChar(word) == '/') out->given = true;
  if (!out->given) return;

  bool seen[kSwitchCount] = {};
  p = words;
  while (NextWord(p, &word)) {
    if (FirstChar(word) != '/') {
      Fail(out, kNotASwitch, word);
      return;
    }
    if (!TakeSwitch(word, p, seen, out)) return;
  }
  Word whole = {words, p, false};
  if (out->uninstall && out->hasComponents) {
    Fail(out, kUninstallWithGroups, whole);
  } else if (out->uninstall && out->mode == kAttended) {
    Fail(out, kUninstallAttended, whole);
  }
}

uint8_t GroupChosen(int g, uint8_t otherwise) {
  if (!switches.hasComponents) return otherwise;
  return (switches.components >> g) & 1;
}

Text PieceText(const CommandLinePiece& piece) {
  Text text;
  Unquoted u{piece.start, piece.start + piece.length};
  for (char c = u.Next(); c != 0; c = u.Next()) text += c;
  text.TrimLeft();
  text.TrimRight();
  return text;
}

Text SwitchProblemText(const Switches& s) {
  const char* czechText = "";
  const char* englishText = "";
  bool withWord = true;
  switch (s.problem) {
    case kNotASwitch:
      czechText = "není přepínač: ";
      englishText = "not a switch: ";
      break;
    case kUnknownSwitch:
      czechText = "neznámý přepínač ";
      englishText = "unknown switch ";
      break;
    case kRepeatedSwitch:
      czechText = "přepínač zadán dvakrát: ";
      englishText = "switch given twice: ";
      break;
    case kSilentAndPassive:
      czechText = "/S a /PASSIVE zároveň";
      englishText = "/S and /PASSIVE together";
      withWord = false;
      break;
    case kEmptyValue:
      czechText = "chybí hodnota: ";
      englishText = "no value: ";
      break;
    case kBadLanguage:
      czechText = "jiný jazyk než cs nebo en: ";
      englishText = "a language other than cs or en: ";
      break;
    case kBadGroups:
      czechText = "části jiné než čísla 0 až 8 oddělená čárkami nebo all: ";
      englishText = "groups other than numbers 0 to 8 separated by commas, or all: ";
      break;
    case kRelativeDestination:
      czechText = "cílová složka není úplná cesta: ";
      englishText = "a destination folder that is no full path: ";
      break;
    case kUninstallWithGroups:
      czechText = "/COMPONENTS při odinstalování";
      englishText = "/COMPONENTS with an uninstallation";
      withWord = false;
      break;
    case kUninstallAttended:
      czechText = "/UNINSTALL bez /S nebo /PASSIVE";
      englishText = "/UNINSTALL without /S or /PASSIVE";
      withWord = false;
      break;
    case kNoGroups:
      czechText = "pro první instalaci není vybrána žádná část";
      englishText = "no group chosen for a first installation";
      withWord = false;
      break;
  }
  Text text = Text::FromCString(ChooseCString(czechText, englishText));
  if (withWord) text += Text::FromCStringN(s.problemWord.start, s.problemWord.length);
  return text;
}
