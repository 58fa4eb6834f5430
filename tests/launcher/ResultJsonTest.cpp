// Tests of the JSON result lines: how bytes become a JSON string, and a JVM's object.
#include "launcher/ResultJson.h"

#include <gtest/gtest.h>

#include <string>

TEST(ResultJson, StringsKeepUtf8AndEscapeTheRest) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"/usr/lib/jvm/java-17", "\"/usr/lib/jvm/java-17\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
      {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\\u007f\""},
      {std::string(1, '\0'), "\"\\u0000\""},
      // Valid UTF-8 of two, three and four bytes stays as it is.
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // Latin-1 bytes, a cut sequence, an overlong form, a surrogate and a code point above
      // U+10FFFF: each byte on its own.
      {"caf\xE9", "\"caf\\udce9\""},
      {"\xE2\x82", "\"\\udce2\\udc82\""},
      {"\xC0\xAF", "\"\\udcc0\\udcaf\""},
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},
      {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"\xFF/ok", "\"\\udcff/ok\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(
        jsonString(SString(c.bytes.data(), static_cast<SString::size_type>(c.bytes.size()))).str(),
        c.json);
  }
}

TEST(ResultJson, AMatchIsOneObjectWithItsPropertiesInOrder) {
  EXPECT_EQ(
      jvmMatchJson("/opt/jdk", "/tmp/qgjabc", {{"java.version", "17.0.2"}, {"os.arch", "amd64"}})
          .str(),
      "{\"home\":\"/opt/jdk\",\"jvm_file\":\"/tmp/qgjabc\",\"properties\":{\"java.version\":"
      "\"17.0.2\",\"os.arch\":\"amd64\"}}");
  EXPECT_EQ(jvmMatchJson("/opt/jdk", "/tmp/f", {}).str(),
            "{\"home\":\"/opt/jdk\",\"jvm_file\":\"/tmp/f\",\"properties\":{}}");
}
