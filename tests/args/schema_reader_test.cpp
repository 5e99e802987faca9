/*
 * Feeds JSON texts to the schema reader and checks the return value, the status line and the
 * schema that is left behind. The reader is lenient in places and strict in others, and the tables
 * pin down that exact line, including what happens when the text simply ends. Most tests go
 * through a whole document; one calls the string and skip steps directly, and the last group loads
 * real files to check the size limit. The schema and the status line are global, so the fixture
 * resets them around each test. Faults inside the text and refusals of a whole file differ in what
 * they do to a schema loaded before.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "args/schema_reader.h"
#include "schema_test_support.h"

namespace {

struct SchemaReader : ::testing::Test {
  void SetUp() override { reset_schema_state(); }
  void TearDown() override { reset_schema_state(); }
};

struct DocCase {
  const char* name;
  std::string doc;
  // 1 when the document was accepted, 0 when a fault stopped it.
  int result;
  const char* status;
  // Checked after failures as well, because entries completed before a fault stay in the schema.
  int count;
};

const char* kLoaded0 = "JSON: loaded 0 args from schema";
const char* kLoaded1 = "JSON: loaded 1 args from schema";
const char* kLoaded2 = "JSON: loaded 2 args from schema";
const char* kBadEntry = "JSON: bad entry";
const char* kBadKey = "JSON: bad key";
const char* kTop = "JSON: expected '{' at top";

// These two build the wrapping braces and brackets, so a case shows only the members or elements
// it is about. Cases that must end in the middle of the text spell it out instead.
std::string entry(const std::string& members) { return "{" + members + "}"; }
std::string entries(const std::string& list) { return "{\"entries\":[" + list + "]}"; }

}  // namespace

// Text that ends right after an opening brace, a comma or a complete value closes the document
// quietly, but white space followed by the end where a key or an element belongs is a fault: "{"
// loads and "{ " is a bad key. Inside an entry the rule is stricter, and a cut there fails.
TEST_F(SchemaReader, DocumentTable) {
  // A skip that called itself for each bracket would go 100000 levels deep here. The expected
  // result is a normal load, since running out of text inside skipped brackets just ends the
  // value.
  const std::string deep(100000, '[');
  // Skipping counts only the kind of bracket it started with, so {"a":[} ends at its brace, and in
  // [[[]]]] the fourth closing bracket is left over where a key belongs. Commas are optional
  // between top-level members and between entries, but required between the members of an entry or
  // option. Entries are dropped without a fault when the prefix is blank or is -net, -map, -team
  // or -name in any letter case with trailing spaces ignored; a leading space or a longer word
  // such as -network keeps the entry.
  const DocCase cases[] = {
      {"only open brace", "{", 1, kLoaded0, 0},
      {"empty object", " \t\r\n{}", 1, kLoaded0, 0},
      {"missing closing brace", "{\"title\":\"T\"", 1, kLoaded0, 0},
      {"text after the end is never read", "{} \x01 garbage [", 1, kLoaded0, 0},
      {"top level array", "[{\"prefix\":\"-a\"}]", 0, kTop, 0},
      {"byte-order mark", "\xEF\xBB\xBF{}", 0, kTop, 0},
      {"whitespace only", " \n ", 0, kTop, 0},
      {"space then end after brace", "{ ", 0, kBadKey, 0},
      {"end right after a comma", "{\"a\":1,", 1, kLoaded0, 0},
      {"space then end after a comma", "{\"a\":1, ", 0, kBadKey, 0},
      {"space then end after a value", "{\"a\":1 \n", 1, kLoaded0, 0},
      {"unquoted key", "{title:\"x\"}", 0, kBadKey, 0},
      {"unterminated key", "{\"tit", 0, kBadKey, 0},
      {"missing colon", "{\"title\" \"x\"}", 0, "JSON: missing ':'", 0},
      {"title not a string", "{\"title\":5}", 0, "JSON: bad title", 0},
      {"title cut by the end", "{\"title\":\"abc", 0, "JSON: bad title", 0},
      {"entries an object", "{\"entries\":{}}", 0, "JSON: entries must be array", 0},
      {"unknown key's string unterminated", "{\"x\":\"abc", 0, "JSON: bad value", 0},
      {"escape at the very end", "{\"x\":\"abc\\", 0, "JSON: bad value", 0},
      {"string inside a skipped array unterminated", "{\"x\":[\"a", 0, "JSON: bad value", 0},
      {"value cut by the end", "{\"x\":", 1, kLoaded0, 0},
      {"deep unclosed brackets", "{\"x\":" + deep, 1, kLoaded0, 0},
      {"unbalanced closing bracket", "{\"x\":[[[]]]]}", 0, kBadKey, 0},
      {"skipped object counts only braces", "{\"x\":{\"a\":[}, \"title\":\"T\"}", 1, kLoaded0, 0},
      {"members without commas", "{\"title\":\"T\" \"entries\":[{\"prefix\":\"-a\"}]}", 1,
       kLoaded1, 1},
      {"control characters are ordinary", "{\"a\x01\":\"\x02\x1f\",\"entries\":[]}", 1, kLoaded0, 0},
      {"control character where a key belongs", "{\x01}", 0, kBadKey, 0},
      {"entry members without a comma",
       entries(entry("\"prefix\":\"-a\" \"label\":\"x\"")), 0, kBadEntry, 0},
      {"entry trailing comma", entries(entry("\"prefix\":\"-a\",")), 1, kLoaded1, 1},
      {"entry element not an object", entries("1"), 0, kBadEntry, 0},
      {"entry element a string", entries("\"-a\""), 0, kBadEntry, 0},
      {"entries end right after bracket", "{\"entries\":[", 1, kLoaded0, 0},
      {"entries space then end", "{\"entries\":[ ", 0, kBadEntry, 0},
      {"entries end after a comma", "{\"entries\":[{\"prefix\":\"-a\"},", 1, kLoaded1, 1},
      {"entries space then end after a comma", "{\"entries\":[{\"prefix\":\"-a\"}, ", 0,
       kBadEntry, 1},
      {"entries without commas", entries("{\"prefix\":\"-a\"}{\"prefix\":\"-b\"}"), 1, kLoaded2, 2},
      {"entry cut inside", "{\"entries\":[{\"prefix\":\"-a\"", 0, kBadEntry, 0},
      {"entry key not a string", entries("{prefix:\"-a\"}"), 0, kBadEntry, 0},
      {"options as a string", entries(entry("\"prefix\":\"-a\",\"options\":\"x\"")), 0, kBadEntry, 0},
      {"option value not a string",
       entries(entry("\"prefix\":\"-a\",\"options\":[{\"value\":1}]")), 0, kBadEntry, 0},
      {"option members without a comma",
       entries(entry("\"prefix\":\"-a\",\"options\":[{\"value\":\"1\" \"label\":\"x\"}]")), 0,
       kBadEntry, 0},
      {"options cut by the end", "{\"entries\":[{\"prefix\":\"-a\",\"options\":[{}", 0, kBadEntry, 0},
      {"option element not an object", entries(entry("\"prefix\":\"-a\",\"options\":[1]")), 0,
       kBadEntry, 0},
      {"entry bare value cut by the end", "{\"entries\":[{\"prefix\":\"-a\",\"default\":tr", 0,
       kBadEntry, 0},
      {"dropped prefixes", entries("{},{\"prefix\":\"   \"},{\"prefix\":\"-NET \"},{\"prefix\":\"-map\"},"
                                   "{\"prefix\":\"-Team\"},{\"prefix\":\"-name  \"}"),
       1, kLoaded0, 0},
      {"near-miss prefixes are kept", entries("{\"prefix\":\"-network\"},{\"prefix\":\" -net\"}"), 1,
       kLoaded2, 2},
      {"second entries array appends",
       "{\"entries\":[{\"prefix\":\"-a\"}],\"entries\":[{\"prefix\":\"-b\"}]}", 1, kLoaded2, 2},
      {"fault in third entry keeps two",
       entries("{\"prefix\":\"-a\"},{\"prefix\":\"-b\"},{\"prefix\":\"-c\" \"id\":\"x\"}"), 0,
       kBadEntry, 2},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the count and status of the case before, which could otherwise pass for this one's
    // result.
    reset_schema_state();
    EXPECT_EQ(load_doc(c.doc), c.result);
    EXPECT_STREQ(g_status_line, c.status);
    EXPECT_EQ(g_args_schema.count, c.count);
  }
}

TEST_F(SchemaReader, FieldsKeysAndDefaults) {
  // Keys, and the value of kind, are written in mixed case because they match in any letter case.
  // Unknown members such as "extra" and "other" are skipped, whatever their value holds.
  const std::string doc =
      "{\"TITLE\":\"My Port\",\"Entries\":["
      "{\"PREFIX\":\"-s\",\"Kind\":\"TEXT\",\"ID\":\"skill\",\"Type\":\"all\",\"Label\":\"Skill\","
      "\"Default\":3,\"CONCAT\":true,\"extra\":{\"x\":[1,2]},\"options\":[{\"value\":\"1\","
      "\"LABEL\":\"Easy\",\"param\":\"p\",\"other\":\"o\"},{}]},"
      "{\"prefix\":\"-a\",\"kind\":\"switch\",\"default\":true},"
      "{\"prefix\":\"-b\",\"default\":1},"
      "{\"prefix\":\"-c\",\"default\":\"TRUE\",\"bitfield\":\"1\"},"
      "{\"prefix\":\"-d\",\"default\":\"1\",\"default\":false},"
      "{\"prefix\":\"-e\",\"default\":null,\"concat\":\"yes\",\"bitfield\":1},"
      "{\"prefix\":\"-f\"}]}";
  ASSERT_EQ(load_doc(doc), 1);
  EXPECT_STREQ(g_status_line, "JSON: loaded 7 args from schema");
  EXPECT_STREQ(g_args_schema.title, "My Port");
  const ArgEntry& s = g_args_schema.entries[0];
  EXPECT_EQ(s.is_text, 1);
  EXPECT_STREQ(s.id, "skill");
  EXPECT_STREQ(s.type, "all");
  EXPECT_STREQ(s.label, "Skill");
  // A bare number is kept as the text it was written with.
  EXPECT_STREQ(s.value, "3");
  EXPECT_EQ(s.concat, 1);
  // The empty object counts as an option too, with empty fields.
  ASSERT_EQ(s.option_count, 2);
  EXPECT_STREQ(s.options[0].value, "1");
  EXPECT_STREQ(s.options[0].label, "Easy");
  EXPECT_STREQ(s.options[0].param, "p");
  EXPECT_STREQ(s.options[1].label, "");

  const ArgEntry* e = g_args_schema.entries;
  EXPECT_EQ(e[1].is_text, 0);
  EXPECT_EQ(e[1].enabled, 1);
  // A default sets the value text even for a switch, next to its enabled flag.
  EXPECT_STREQ(e[1].value, "true");
  EXPECT_EQ(e[2].enabled, 1);
  // The forms that switch a flag on in this document are a bare true or 1 and the quoted "1" or
  // "TRUE".
  EXPECT_EQ(e[3].enabled, 1);
  EXPECT_EQ(e[3].bitfield, 1);
  EXPECT_EQ(e[4].enabled, 0);  // a later bare false switches it off again
  EXPECT_STREQ(e[4].value, "false");
  // Neither null nor the string "yes" counts as true, so enabled and concat stay 0, though null is
  // still stored as the value text.
  EXPECT_EQ(e[5].enabled, 0);
  EXPECT_EQ(e[5].concat, 0);
  EXPECT_EQ(e[5].bitfield, 1);
  EXPECT_STREQ(e[5].value, "null");
  EXPECT_EQ(e[6].is_text, 0);
  EXPECT_STREQ(e[6].type, "");
  EXPECT_EQ(e[6].option_count, 0);
}

// Every text is longer than its field, apart from the entry prefixes and the escapes. A field
// keeps its size less one for the terminator, and the rest of the text is still consumed;
// otherwise the members after it could not be read. The 100-character key checks the same for a
// key that is then ignored.
TEST_F(SchemaReader, LongTextsAreCutAndEscapesApplied) {
  const std::string l200(200, 'L');
  const std::string doc = "{\"title\":\"" + std::string(300, 'T') + "\",\"entries\":[{\"prefix\":\"-p\"," +
                          "\"label\":\"" + l200 + "\",\"id\":\"" + std::string(40, 'i') + "\"," +
                          "\"type\":\"" + std::string(20, 'y') + "\",\"default\":" +
                          std::string(300, '9') + "," + "\"" + std::string(100, 'k') +
                          "\":\"ignored\",\"options\":[{\"value\":\"" + std::string(20, 'v') +
                          "\",\"label\":\"" + std::string(100, 'b') + "\",\"param\":\"" +
                          std::string(40, 'q') + "\"}]},"
                          "{\"prefix\":\"-e\",\"label\":\"a\\nb\\tc\\u0041\\r\\\"\\\\\\/\"}]}";
  ASSERT_EQ(load_doc(doc), 1);
  const ArgEntry& e = g_args_schema.entries[0];
  EXPECT_EQ(std::string(g_args_schema.title), std::string(127, 'T'));
  EXPECT_EQ(std::string(e.label), l200.substr(0, 127));
  EXPECT_EQ(std::string(e.id), std::string(31, 'i'));
  EXPECT_EQ(std::string(e.type), std::string(15, 'y'));
  EXPECT_EQ(std::string(e.value), std::string(127, '9'));
  EXPECT_EQ(std::string(e.options[0].value), std::string(15, 'v'));
  EXPECT_EQ(std::string(e.options[0].label), std::string(63, 'b'));
  EXPECT_EQ(std::string(e.options[0].param), std::string(31, 'q'));
  EXPECT_STREQ(g_args_schema.entries[1].label, "a\nb\tcu0041r\"\\/");
}

// Elements beyond the limits are skipped without a fault: 128 entries and 48 options are kept, and
// the status reports the kept number. The filler holds a "]" inside a string, which must not end
// the array being skipped.
TEST_F(SchemaReader, EntryAndOptionCapacities) {
  std::string list;
  for (int i = 0; i < 300; ++i) {
    // The kept ones are objects; past the limit any kind of element is skipped.
    list += i < 200 ? "{\"prefix\":\"-e" + std::to_string(i) + "\"}," : "[1,{\"a\":\"]\"}] 7 \"s\",";
  }
  ASSERT_EQ(load_doc(entries(list)), 1);
  EXPECT_STREQ(g_status_line, "JSON: loaded 128 args from schema");
  EXPECT_STREQ(g_args_schema.entries[127].prefix, "-e127");

  std::string options;
  for (int i = 0; i < 100; ++i) options += "{\"value\":\"" + std::to_string(i) + "\"},";
  options += "1 \"x\" [] ";
  // Runs without a reset in between: entry 0 is now the new one because a load starts from an
  // empty schema.
  ASSERT_EQ(load_doc(entries(entry("\"prefix\":\"-o\",\"options\":[" + options + "]"))), 1);
  const ArgEntry& e = g_args_schema.entries[0];
  EXPECT_EQ(e.option_count, 48);
  EXPECT_STREQ(e.options[47].value, "47");
}

// Elements past the 128th are only skipped, but a skip that cannot end must still fail
// with a text instead of leaving an earlier one, and a stray brace must not spin.
TEST_F(SchemaReader, FaultsPastTheLimitsAreReported) {
  std::string full;
  // Fills the schema exactly, so whatever follows in the first three documents is handled by the
  // skipping code.
  for (int i = 0; i < 128; ++i) full += "{\"prefix\":\"-x\"},";
  // A closing brace is not the start of a value, so skipping it makes no progress; the reader has
  // to stop with a fault instead of trying the same place again.
  EXPECT_EQ(load_doc(entries(full + "} ")), 0);
  EXPECT_STREQ(g_status_line, kBadEntry);
  reset_schema_state();
  // The string has no closing quote, so the skip fails. The 128 entries read before it stay.
  EXPECT_EQ(load_doc("{\"entries\":[" + full + "\"open"), 0);
  EXPECT_STREQ(g_status_line, kBadEntry);
  EXPECT_EQ(g_args_schema.count, 128);
  reset_schema_state();
  // Ending right after a comma is still a normal end when the schema is full.
  EXPECT_EQ(load_doc("{\"entries\":[" + full), 1);
  EXPECT_EQ(g_args_schema.count, 128);

  std::string options;
  for (int i = 0; i < 48; ++i) options += "{},";
  // The same stray brace one level down, after the 48 options that fit.
  EXPECT_EQ(load_doc(entries(entry("\"prefix\":\"-o\",\"options\":[" + options + "}]"))), 0);
  EXPECT_STREQ(g_status_line, kBadEntry);
}

// A load clears the old schema before it reads the text, so a fault does not bring it back.
// Whatever was read before the fault stays: the title "New" and the finished entry "-a", but not
// the entry in which the fault lies.
TEST_F(SchemaReader, FailedLoadKeepsTitleAndCompletedEntries) {
  ASSERT_EQ(load_doc("{\"title\":\"Old\",\"entries\":[{\"prefix\":\"-o\"}]}"), 1);
  EXPECT_EQ(load_doc("{\"title\":\"New\",\"entries\":[{\"prefix\":\"-a\"},{\"prefix\":1 2}]}"), 0);
  EXPECT_STREQ(g_args_schema.title, "New");
  EXPECT_EQ(g_args_schema.count, 1);
  EXPECT_STREQ(g_args_schema.entries[0].prefix, "-a");
  EXPECT_EQ(load_doc("{\"title\":\"Newer\",\"title\":7}"), 0);
  EXPECT_STREQ(g_args_schema.title, "Newer");
  // The fault comes before any title is read, which leaves the default title that each load starts
  // from.
  EXPECT_EQ(load_doc("[]"), 0);
  EXPECT_STREQ(g_args_schema.title, "JSON Args");
}

TEST_F(SchemaReader, TextEndsAtTheFirstNulByte) {
  // The explicit length of 15 keeps the NUL and the bytes after it in the string. The reader sees
  // {"title":"a and then the end, so the title is unterminated.
  const std::string doc("{\"title\":\"a\0b\"}", 15);
  EXPECT_EQ(load_doc(doc), 0);
  EXPECT_STREQ(g_status_line, "JSON: bad title");
  // Here the NUL follows the opening brace, so the text is just "{" and loads; the broken member
  // after it is not read.
  EXPECT_EQ(load_doc(std::string("{\0\"title\" 5", 11)), 1);
}

// The steps return a pointer to the first character they did not use, or null when a string is not
// closed before the terminator.
TEST_F(SchemaReader, StepsStopAtTheTerminator) {
  char dst[4];
  EXPECT_EQ(json_read_string("\"ab\\", dst, sizeof dst), nullptr);
  const char* text = "\"abcdef\"x";
  // Only three characters fit, yet all eight up to and including the closing quote are consumed,
  // so the result points at the x.
  EXPECT_EQ(json_read_string(text, dst, sizeof dst), text + 8);
  EXPECT_STREQ(dst, "abc");
  EXPECT_EQ(json_read_string("x", dst, sizeof dst), nullptr);
  const char* spaces = "   ";
  EXPECT_EQ(json_skip_value(spaces), spaces + 3);
  const char* token = "12.5e3 ,";
  EXPECT_EQ(json_skip_value(token), token + 6);
  const char* unclosed = "{\"}\" {";
  // The brace inside the quotes is not counted, so the object stays open and the skip stops at the
  // terminator, six characters on.
  EXPECT_EQ(json_skip_value(unclosed), unclosed + 6);
  EXPECT_EQ(json_skip_value("[\"\\"), nullptr);
}

namespace {

struct SchemaFile : SchemaReader {
  // The directory from TempDir already ends with a separator, so the name is simply appended.
  std::string path(const char* name) { return ::testing::TempDir() + "talvex_schema_" + name; }
  // Binary mode keeps the byte count exact, which the size limit test depends on. The path is
  // returned even if the file could not be opened; the load that follows then reports it.
  std::string write(const char* name, const std::string& bytes) {
    std::string p = path(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }
};

}  // namespace

TEST_F(SchemaFile, SizeBoundsAndUnreadableFiles) {
  const std::string body = "{\"title\":\"Kept\",\"entries\":[{\"prefix\":\"-k\"}],\"pad\":\"";
  // Padded through an ignored member to the largest accepted size, 262142 bytes; the 2 taken off
  // are the closing quote and brace.
  std::string at_limit = body + std::string(262142 - body.size() - 2, 'x') + "\"}";
  ASSERT_EQ(at_limit.size(), 262142u);
  std::string p = write("limit.json", at_limit);
  EXPECT_EQ(schema_load(p.c_str()), 1);
  EXPECT_STREQ(g_status_line, "JSON: loaded 1 args from schema");

  // Every refusal at the file level leaves the loaded schema as it was.
  const std::string refused[][2] = {
      {write("over.json", at_limit + " "), "JSON: file too big (over 256 KB) - please split it"},
      {write("huge.json", at_limit + std::string(5000, ' ')),
       "JSON: file too big (over 256 KB) - please split it"},
      {write("empty.json", ""), "JSON: file is empty"},
      {path("missing.json"), "JSON: cannot open " + path("missing.json")},
      {::testing::TempDir(), "JSON: cannot open " + ::testing::TempDir()},
  };
  // These refusals happen before the schema is cleared, so "Kept" and its one entry survive,
  // unlike after a fault in the text. The folder in the list is reported like a file that cannot
  // be opened.
  for (const auto& r : refused) {
    SCOPED_TRACE(r[0]);
    // Makes sure that each refusal writes its own text, even where two in a row expect the same
    // one.
    text_copy(g_status_line, sizeof g_status_line, "PREVIOUS");
    EXPECT_EQ(schema_load(r[0].c_str()), 0);
    // The expected text is cut to the status line's capacity because the path in it may be long.
    EXPECT_EQ(std::string(g_status_line), r[1].substr(0, sizeof g_status_line - 1));
    EXPECT_STREQ(g_args_schema.title, "Kept");
    EXPECT_EQ(g_args_schema.count, 1);
  }
  // The length argument decides: the text is the accepted one, but a length of 262143 is one too
  // many.
  EXPECT_EQ(schema_load_text(at_limit.c_str(), 262143), 0);
  EXPECT_EQ(schema_load_text(nullptr, 0), 0);
  EXPECT_STREQ(g_status_line, "JSON: file is empty");
  std::remove(path("limit.json").c_str());
  std::remove(path("over.json").c_str());
  std::remove(path("huge.json").c_str());
  std::remove(path("empty.json").c_str());
}

// The default title counts as not custom in any letter case, so "json args" is treated like "JSON
// Args". Each load replaces the title, so no reset is needed between the steps.
TEST_F(SchemaReader, CustomTitleIsNeitherEmptyNorTheDefault) {
  EXPECT_FALSE(schema_has_custom_title());
  load_doc("{\"title\":\"json args\"}");
  EXPECT_FALSE(schema_has_custom_title());
  load_doc("{\"title\":\"\"}");
  EXPECT_FALSE(schema_has_custom_title());
  load_doc("{\"title\":\"Port X\"}");
  EXPECT_TRUE(schema_has_custom_title());
}
