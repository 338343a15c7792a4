// Build-time tool of the skin resources. It keeps each fact in one place:
//   - a sheet layout (art/sheetNNN.txt) lists every sprite of a sprite sheet with its vector
//     source, size and colour; the tool packs the sprites and writes the sheet as one SVG
//     (turned into the PNG by rsvg-convert) and, for the skin documents, the rectangle of
//     every sprite, so an image name always points at a real piece of its sheet;
//   - the skin template (skin/skin.xml.in) holds the structure and window skins of both
//     languages, with {{Chinese|English}} where they differ;
//   - the string table (skin/strings.txt) holds every text in both languages.
//
//   SkinResourceTool sheet <layout> <art folder> <out.svg>
//   SkinResourceTool doc <template> <strings> zh|en <out.xml> <layout>...
//   SkinResourceTool ico <out.ico> <png>...     (an icon file holding the PNG pictures)
//   SkinResourceTool cur <out.cur> <x> <y> <png>... (a cursor file with the first picture's hot
//                                                    spot, the others' grown with their size)
//
// Every input error stops the build with a message naming the file and line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "SkinResourceTool: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot read");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) Fail(path, "cannot write");
}

std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The skin reader folds runs of white space into one blank and drops it at the start of a
// value; a blank written as a reference is kept as it stands, so texts read back exactly.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && (i == 0 || text[i - 1] == ' ')) {
      out += "&nbsp;";
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// ---- sheet layout ----------------------------------------------------------------------

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  std::string Text() const {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  }
};

struct Sprite {
  std::string name;
  std::string file;   // vector source, relative to the art folder
  std::string color;  // what currentColor means in it
  Rect rect;
  int turn = 0;  // degrees clockwise the source is turned by: 0, 90, 180 or 270
};

struct Entry {
  std::string name;
  Rect rect;
};

struct Sheet {
  int number = 0;
  int width = 0;
  int height = 0;
  std::vector<Sprite> sprites;  // in packing order
  std::vector<Entry> rects;     // every named rectangle, in layout order
  std::vector<Entry> images[2];  // Images entries of the first and the second public section
};

constexpr int kGap = 2;  // transparent pixels between sprites, so stretching never bleeds

Rect ParseSize(const std::string& where, const std::string& text) {
  Rect r;
  if (std::sscanf(text.c_str(), "%dx%d", &r.w, &r.h) != 2 || r.w <= 0 || r.h <= 0) Fail(where, "bad size " + text);
  return r;
}

Rect ParseRect(const std::string& where, const std::string& text) {
  Rect r;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0) {
    Fail(where, "bad rectangle " + text);
  }
  return r;
}

Sheet ReadLayout(const std::string& path) {
  Sheet sheet;
  std::istringstream in(ReadFile(path));
  std::string stateColors[4] = {"#D9D9D9", "#FFFFFF", "#00A1E9", "#6B6B6B"};
  static const char* kStateSuffix[4] = {"", "_hot", "_down", "_off"};
  std::map<std::string, Rect> known;
  int section = 0;
  int cursorX = 0, cursorY = 0, rowHeight = 0;
  int lineNo = 0;

  auto addRect = [&](const std::string& where, const std::string& name, const Rect& r, bool image) {
    if (known.count(name)) Fail(where, "name used twice: " + name);
    if (r.x < 0 || r.y < 0 || r.x + r.w > sheet.width) Fail(where, "outside the sheet: " + name);
    known[name] = r;
    sheet.rects.push_back({name, r});
    if (image) sheet.images[section].push_back({name, r});
  };
  auto place = [&](const std::string& where, const std::string& name, const std::string& file, Rect r,
                   const std::string& color, bool image, int turn = 0) {
    if (sheet.width == 0) Fail(where, "'sheet' must come first");
    if (r.w > sheet.width) Fail(where, "wider than the sheet: " + name);
    if (cursorX + r.w > sheet.width) {
      cursorX = 0;
      cursorY += rowHeight + kGap;
      rowHeight = 0;
    }
    r.x = cursorX;
    r.y = cursorY;
    cursorX += r.w + kGap;
    rowHeight = std::max(rowHeight, r.h);
    sheet.height = std::max(sheet.height, r.y + r.h);
    sheet.sprites.push_back({name, file, color, r, turn});
    addRect(where, name, r, image);
  };

  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    // Comments: a line starting with "#", or " # " and what follows. Colours are "#RRGGBB".
    if (const std::size_t first = line.find_first_not_of(' '); first != std::string::npos && line[first] == '#') {
      line.clear();
    } else if (const std::size_t hash = line.find(" # "); hash != std::string::npos) {
      line.resize(hash);
    }
    const std::vector<std::string> w = SplitWords(line);
    if (w.empty()) continue;
    const std::string& kind = w[0];
    if (kind == "sheet" && w.size() == 3) {
      sheet.number = std::atoi(w[1].c_str());
      sheet.width = std::atoi(w[2].c_str());
    } else if (kind == "state-colors" && w.size() == 5) {
      for (int i = 0; i < 4; ++i) stateColors[i] = w[i + 1];
    } else if (kind == "section" && w.size() == 2) {
      section = w[1] == "2" ? 1 : 0;
    } else if (kind == "newrow" && w.size() == 1) {
      if (cursorX > 0) {
        cursorX = 0;
        cursorY += rowHeight + kGap;
        rowHeight = 0;
      }
    } else if ((kind == "image" || kind == "sprite") && (w.size() == 4 || w.size() == 5)) {
      place(where, w[1], w[2], ParseSize(where, w[3]), w.size() == 5 ? w[4] : "#FFFFFF", kind == "image");
    } else if (kind == "states" && (w.size() == 4 || w.size() == 5)) {
      // An icon that another one turned would draw: "turn90", "turn180" or "turn270".
      int turn = 0;
      if (w.size() == 5 && (std::sscanf(w[4].c_str(), "turn%d", &turn) != 1 || turn % 90 != 0 || turn <= 0 || turn >= 360)) {
        Fail(where, "bad turn " + w[4]);
      }
      for (int i = 0; i < 4; ++i) {
        place(where, w[1] + kStateSuffix[i], w[2], ParseSize(where, w[3]), stateColors[i], false, turn);
      }
    } else if (kind == "cut" && (w.size() == 4 || (w.size() == 5 && w[4] == "image"))) {
      const auto parent = known.find(w[2]);
      if (parent == known.end()) Fail(where, "unknown sprite " + w[2]);
      Rect r = ParseRect(where, w[3]);
      if (r.x + r.w > parent->second.w || r.y + r.h > parent->second.h) Fail(where, "cut outside its sprite");
      r.x += parent->second.x;
      r.y += parent->second.y;
      addRect(where, w[1], r, w.size() == 5);
    } else if (kind == "grid" && w.size() == 4) {
      // The nine parts of a bordered box: corners of the given size, edges and middle between.
      const auto parent = known.find(w[2]);
      if (parent == known.end()) Fail(where, "unknown sprite " + w[2]);
      const Rect p = parent->second;
      const int c = std::atoi(w[3].c_str());
      if (c <= 0 || 2 * c >= p.w || 2 * c >= p.h) Fail(where, "bad corner size");
      const int xs[3] = {p.x, p.x + c, p.x + p.w - c};
      const int ys[3] = {p.y, p.y + c, p.y + p.h - c};
      const int ws[3] = {c, p.w - 2 * c, c};
      const int hs[3] = {c, p.h - 2 * c, c};
      static const char* kParts[3][3] = {
          {"TopLeft", "Top", "TopRight"}, {"Left", "Middle", "Right"}, {"BottomLeft", "Bottom", "BottomRight"}};
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
          addRect(where, w[1] + "_" + kParts[row][col], Rect{xs[col], ys[row], ws[col], hs[row]}, false);
        }
      }
    } else if (kind == "whole" && w.size() == 2) {
      sheet.images[section].push_back({w[1], Rect{-1, -1, -1, -1}});
    } else {
      Fail(where, "cannot read: " + line);
    }
  }
  if (sheet.number == 0 || sheet.sprites.empty()) Fail(path, "no sheet or no sprites");
  for (auto& list : sheet.images) {
    for (Entry& e : list) {
      if (e.rect.w < 0) e.rect = Rect{0, 0, sheet.width, sheet.height};
    }
  }
  return sheet;
}

// The inside of a vector source and its viewBox: the sheet nests each sprite as an <svg>.
std::string SpriteSvg(const std::string& artFolder, const Sprite& s) {
  const std::string path = artFolder + "/" + s.file;
  const std::string text = ReadFile(path);
  const std::size_t open = text.find("<svg");
  const std::size_t openEnd = open == std::string::npos ? open : text.find('>', open);
  const std::size_t close = text.rfind("</svg>");
  if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) Fail(path, "not an SVG file");
  const std::string head = text.substr(open, openEnd - open);
  const std::size_t vb = head.find("viewBox=\"");
  if (vb == std::string::npos) Fail(path, "needs a viewBox");
  const std::string viewBox = head.substr(vb + 9, head.find('"', vb + 9) - vb - 9);
  // Pictures keep their proportions, centred in their sprite; a source that is meant to be
  // stretched says so with its own preserveAspectRatio.
  std::string aspect = "xMidYMid meet";
  if (const std::size_t pa = head.find("preserveAspectRatio=\""); pa != std::string::npos) {
    aspect = head.substr(pa + 21, head.find('"', pa + 21) - pa - 21);
  }
  std::string inner = text.substr(openEnd + 1, close - openEnd - 1);
  if (s.turn != 0) {
    double vx = 0, vy = 0, vw = 0, vh = 0;
    if (std::sscanf(viewBox.c_str(), "%lf %lf %lf %lf", &vx, &vy, &vw, &vh) != 4) Fail(path, "unreadable viewBox");
    std::ostringstream turned;
    turned << "<g transform=\"rotate(" << s.turn << " " << vx + vw / 2 << " " << vy + vh / 2 << ")\">" << inner << "</g>";
    inner = turned.str();
  }
  std::ostringstream out;
  out << "<svg x=\"" << s.rect.x << "\" y=\"" << s.rect.y << "\" width=\"" << s.rect.w << "\" height=\"" << s.rect.h
      << "\" viewBox=\"" << viewBox << "\" preserveAspectRatio=\"" << aspect << "\" color=\"" << s.color << "\">"
      << "<!-- " << s.name << " -->" << inner << "</svg>\n";
  return out.str();
}

int WriteSheet(const std::string& layoutPath, const std::string& artFolder, const std::string& outPath) {
  const Sheet sheet = ReadLayout(layoutPath);
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << sheet.width << "\" height=\"" << sheet.height
      << "\" viewBox=\"0 0 " << sheet.width << " " << sheet.height << "\">\n";
  for (const Sprite& s : sheet.sprites) out << SpriteSvg(artFolder, s);
  out << "</svg>\n";
  WriteFile(outPath, out.str());
  return 0;
}

// ---- skin documents --------------------------------------------------------------------

struct Text {
  std::string key, zh, en;
};

// Reads the quoted text at pos; \" and \\ are the only escapes.
std::string ReadQuoted(const std::string& where, const std::string& line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size() || line[pos] != '"') Fail(where, "expected a quoted text");
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    if (line[pos] == '\\' && pos + 1 < line.size()) {
      out += line[++pos];
    } else if (line[pos] == '"') {
      ++pos;
      return out;
    } else {
      out += line[pos];
    }
  }
  Fail(where, "unclosed quote");
}

std::vector<Text> ReadStrings(const std::string& path) {
  std::vector<Text> texts;
  std::istringstream in(ReadFile(path));
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) Fail(where, "expected: key \"Chinese\" \"English\"");
    Text t;
    t.key = line.substr(0, space);
    std::size_t pos = space;
    t.zh = ReadQuoted(where, line, pos);
    t.en = ReadQuoted(where, line, pos);
    if (line.find_first_not_of(' ', pos) != std::string::npos) Fail(where, "text after the English text");
    for (const Text& other : texts) {
      if (other.key == t.key) Fail(where, "key used twice: " + t.key);
    }
    texts.push_back(t);
  }
  return texts;
}

// Picks one side of every {{Chinese|English}} pair.
std::string ChooseLanguage(const std::string& templatePath, std::string text, bool english) {
  for (std::size_t open = text.find("{{"); open != std::string::npos; open = text.find("{{", open)) {
    const std::size_t bar = text.find('|', open);
    const std::size_t close = text.find("}}", open);
    if (bar == std::string::npos || close == std::string::npos || bar > close) {
      Fail(templatePath, "unclosed {{...|...}} at byte " + std::to_string(open));
    }
    const std::string chosen =
        english ? text.substr(bar + 1, close - bar - 1) : text.substr(open + 2, bar - open - 2);
    text.replace(open, close + 2 - open, chosen);
    open += chosen.size();
  }
  return text;
}

// The Part elements of a nine-part box in its four looks, from the rectangles of a layout.
std::string NineGridParts(const std::string& where, const std::map<std::string, Rect>& rects, const std::string& name,
                          const std::string& indent) {
  static const char* kParts[] = {"TopLeft", "Top", "TopRight", "Left", "Middle", "Right",
                                 "BottomLeft", "Bottom", "BottomRight"};
  static const std::pair<const char*, const char*> kLooks[] = {
      {"", ""}, {"_hot", "Hot"}, {"_down", "Down"}, {"_off", "Disable"}};
  std::string out;
  for (const auto& [spriteSuffix, partSuffix] : kLooks) {
    for (const char* part : kParts) {
      const std::string rectName = name + spriteSuffix + "_" + part;
      if (!rects.count(rectName)) {
        if (*spriteSuffix == '\0') Fail(where, "no nine-part box " + rectName);
        break;
      }
      out += indent + "<part name=\"" + part + partSuffix + "\" rect=\"[" + rectName + "]\"/>\n";
    }
  }
  return out;
}

int WriteDocument(const std::string& templatePath, const std::string& stringsPath, const std::string& language,
                  const std::string& outPath, const std::vector<std::string>& layoutPaths) {
  if (language != "zh" && language != "en") Fail(language, "language must be zh or en");
  const bool english = language == "en";
  std::string text = ChooseLanguage(templatePath, ReadFile(templatePath), english);

  std::string strings;
  std::string face;
  for (const Text& t : ReadStrings(stringsPath)) {
    const std::string& value = english ? t.en : t.zh;
    strings += "      <string name=\"" + XmlEscape(t.key) + "\" value=\"" + XmlEscape(value) + "\"/>\n";
    if (t.key == "font_default") face = value;
  }
  if (face.empty()) Fail(stringsPath, "no font_default");

  std::string rects, images[2];
  std::map<std::string, Rect> allRects;
  for (const std::string& layoutPath : layoutPaths) {
    const Sheet sheet = ReadLayout(layoutPath);
    for (const Entry& e : sheet.rects) {
      if (!allRects.emplace(e.name, e.rect).second) Fail(layoutPath, "rectangle name used twice: " + e.name);
      rects += "      <rect name=\"" + e.name + "\" value=\"" + e.rect.Text() + "\"/>\n";
    }
    for (int s = 0; s < 2; ++s) {
      for (const Entry& e : sheet.images[s]) {
        images[s] += "      <image name=\"" + e.name + "\" resid=\"" + std::to_string(sheet.number) + "\" rect=\"" +
                     e.rect.Text() + "\"/>\n";
      }
    }
  }

  // "@NINEGRID name@" on a line of its own becomes the Part elements of that box.
  for (std::size_t at = text.find("@NINEGRID "); at != std::string::npos; at = text.find("@NINEGRID ", at)) {
    const std::size_t end = text.find('@', at + 1);
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::string name = text.substr(at + 10, end - at - 10);
    const std::string parts = NineGridParts(templatePath, allRects, name, text.substr(lineStart, at - lineStart));
    const std::size_t lineEnd = text.find('\n', end);
    text.replace(lineStart, lineEnd + 1 - lineStart, parts);
    at = lineStart + parts.size();
  }
  ReplaceAll(text, "@RECTS@\n", rects);
  ReplaceAll(text, "@IMAGES@\n", images[0]);
  ReplaceAll(text, "@IMAGES2@\n", images[1]);
  ReplaceAll(text, "@FACE@", XmlEscape(face));
  // The texts go in last: they may hold "@" themselves.
  const std::size_t stringsAt = text.find("@STRINGS@\n");
  if (stringsAt == std::string::npos) Fail(templatePath, "no @STRINGS@ line");
  if (const std::size_t other = text.find('@'); other != stringsAt || text.find('@', stringsAt + 9) != std::string::npos) {
    const std::size_t bad = other != stringsAt ? other : text.find('@', stringsAt + 9);
    Fail(templatePath, "unknown placeholder near: " + text.substr(bad, 40));
  }
  text.replace(stringsAt, 10, strings);
  WriteFile(outPath, "\xEF\xBB\xBF" + text);
  return 0;
}

// ---- program icon ----------------------------------------------------------------------

// An .ico file whose pictures are stored as PNG, as icon files of every size may be. A cursor
// file is the same with type 2 and the hot spot where an icon keeps planes and bit count.
// The width of a PNG picture, from its header.
unsigned PngWidth(const std::string& png) {
  unsigned v = 0;
  for (std::size_t i = 16; i < 20; ++i) v = (v << 8) | static_cast<unsigned char>(png[i]);
  return v;
}

int WriteIcon(const std::string& outPath, const std::vector<std::string>& pngPaths, const int* hotspot = nullptr) {
  std::vector<std::string> pictures;
  for (const std::string& path : pngPaths) {
    pictures.push_back(ReadFile(path));
    if (pictures.back().size() < 24 || pictures.back().compare(1, 3, "PNG") != 0) Fail(path, "not a PNG file");
  }
  std::string out;
  auto put16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](unsigned v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(0);
  put16(hotspot ? 2 : 1);  // cursor or icon
  put16(static_cast<unsigned>(pictures.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(pictures.size());
  for (const std::string& png : pictures) {
    auto big32 = [&](std::size_t at) {
      return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
             (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
             (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
             static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    const unsigned width = big32(16), height = big32(20);
    if (width > 256 || height > 256) Fail(outPath, "icon pictures are at most 256 pixels");
    out += static_cast<char>(width == 256 ? 0 : width);
    out += static_cast<char>(height == 256 ? 0 : height);
    out += '\0';  // no palette
    out += '\0';
    // The hot spot is given for the first picture; a larger drawing of it has it further in.
    const unsigned first = PngWidth(pictures.front());
    put16(hotspot ? static_cast<unsigned>(hotspot[0]) * width / first : 1);   // planes
    put16(hotspot ? static_cast<unsigned>(hotspot[1]) * width / first : 32);  // bits per pixel
    put32(static_cast<unsigned>(png.size()));
    put32(offset);
    offset += static_cast<unsigned>(png.size());
  }
  for (const std::string& png : pictures) out += png;
  WriteFile(outPath, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "sheet") return WriteSheet(args[1], args[2], args[3]);
  if (args.size() >= 3 && args[0] == "ico") return WriteIcon(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (args.size() >= 5 && args[0] == "cur") {
    const int hotspot[2] = {std::atoi(args[2].c_str()), std::atoi(args[3].c_str())};
    return WriteIcon(args[1], std::vector<std::string>(args.begin() + 4, args.end()), hotspot);
  }
  if (args.size() >= 5 && args[0] == "doc") {
    return WriteDocument(args[1], args[2], args[3], args[4], std::vector<std::string>(args.begin() + 5, args.end()));
  }
  std::fprintf(stderr,
               "usage: SkinResourceTool sheet <layout> <art folder> <out.svg>\n"
               "       SkinResourceTool doc <template> <strings> zh|en <out.xml> <layout>...\n"
               "       SkinResourceTool ico <out.ico> <png>...\n"
               "       SkinResourceTool cur <out.cur> <x> <y> <png>...\n");
  return 2;
}
