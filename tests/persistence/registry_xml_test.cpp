/*
 * Checks that records described through the type registry are turned into XML and read back
 * without loss. The record types list their own fields in Reflect, the fixture registers them
 * under names, and SerializationUtility uses those names for the element tags. Most checks pass
 * false and a null cipher, so the bytes under test are the bare XML and can be compared as text.
 * The remaining checks cover input that does not fit a record and a type that was left out of the
 * registration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/serialization_utility.h"
#include "platform/registry/type_registry.h"
#include "tests/persistence/persistence_fakes.h"

namespace velmora {
namespace {

// The values skip 1, so a member's number differs from its position. The XML carries the name
// instead: Eager is written as "Eager", not as 2.
enum class Mood : int32_t { Calm = 0, Eager = 2 };

struct Badge {
  std::string label;
  int32_t level = 0;
  static void Reflect(platform::TypeBuilder<Badge>& t) {
    t.Field("label", &Badge::label).Field("level", &Badge::level);
  }
  friend bool operator==(const Badge&, const Badge&) = default;
};

// A service record as a third-layer service would keep it.
struct ProgressRecord {
  int32_t launches = 0;
  std::string name;
  bool tutorialDone = false;
  double seconds = 0;
  int64_t firstSeen = 0;
  Mood mood = Mood::Calm;
  std::vector<int32_t> scores;
  std::vector<Badge> badges;
  // The order of the Field calls is the order of the elements in the XML, and the strings are the
  // tags. Renaming or moving an entry changes the expected text in the first test.
  static void Reflect(platform::TypeBuilder<ProgressRecord>& t) {
    t.Field("launches", &ProgressRecord::launches)
        .Field("name", &ProgressRecord::name)
        .Field("tutorialDone", &ProgressRecord::tutorialDone)
        .Field("seconds", &ProgressRecord::seconds)
        .Field("firstSeen", &ProgressRecord::firstSeen)
        .Field("mood", &ProgressRecord::mood)
        .Field("scores", &ProgressRecord::scores)
        .Field("badges", &ProgressRecord::badges);
  }
  friend bool operator==(const ProgressRecord&, const ProgressRecord&) = default;
};

// Each perk is one bit, so a set is the OR of its members. None gives the empty set a name to
// write.
enum class Perks : int32_t { None = 0, Shield = 1, Magnet = 2, Boost = 4 };

struct PerkRecord {
  Perks perks = Perks::None;
  static void Reflect(platform::TypeBuilder<PerkRecord>& t) {
    t.Field("perks", &PerkRecord::perks);
  }
};

// Left out of SetUpTestSuite on purpose, to drive the failure path in the last test.
struct Unregistered {
  int32_t value = 0;
};

class RegistryXmlTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because the default registry outlives the single tests. If
  // BeginAssembly yields nothing, nothing is registered here.
  static void SetUpTestSuite() {
    auto assembly = platform::TypeRegistry::Default().BeginAssembly("velmora.tests.persistence");
    if (!assembly) return;
    assembly->Enum<Mood>("Mood").Member("Calm", Mood::Calm).Member("Eager", Mood::Eager);
    assembly->Type<Badge>("Badge");
    assembly->Type<ProgressRecord>("ProgressRecord");
    assembly->Enum<Perks>("Perks")
        .Flags()
        .Member("None", Perks::None)
        .Member("Shield", Perks::Shield)
        .Member("Magnet", Perks::Magnet)
        .Member("Boost", Perks::Boost);
    assembly->Type<PerkRecord>("PerkRecord");
  }
};

TEST_F(RegistryXmlTest, RecordsAreWrittenFieldByFieldInDeclarationOrder) {
  ProgressRecord record;
  record.launches = 3;
  record.name = "Ann & Bob";
  record.tutorialDone = true;
  record.seconds = 0.1;
  // Far outside the 32-bit range, so a reader or writer that narrowed int64_t fields would be
  // caught.
  record.firstSeen = 638000000000000000;
  record.mood = Mood::Eager;
  record.scores = {5, -1};
  record.badges = {{"first", 1}};
  const auto bytes = SerializationUtility::SerializeToByteArray(record, false, nullptr);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "<ProgressRecord>\n"
            "\t<launches>3</launches>\n"
            "\t<name>Ann &amp; Bob</name>\n"
            "\t<tutorialDone>true</tutorialDone>\n"
            "\t<seconds>0.1</seconds>\n"
            "\t<firstSeen>638000000000000000</firstSeen>\n"
            "\t<mood>Eager</mood>\n"
            "\t<scores>\n\t\t<int>5</int>\n\t\t<int>-1</int>\n\t</scores>\n"
            "\t<badges>\n\t\t<Badge>\n\t\t\t<label>first</label>\n\t\t\t<level>1</level>\n"
            "\t\t</Badge>\n\t</badges>\n"
            "</ProgressRecord>\n");

  // The same record takes the Base64 route with default arguments. The defaulted operator==
  // compares each field, including the nested badges.
  const std::string text = SerializationUtility::SerializeToBase64(record);
  EXPECT_EQ(SerializationUtility::DeserializeFromBase64<ProgressRecord>(text), record);
}

// Flag sets are written as their names separated by single spaces, and read back.
TEST_F(RegistryXmlTest, FlagSetsAreWrittenAsSpaceSeparatedNames) {
  struct Case {
    Perks perks;
    const char* text;
  };
  // The last value is 1 | 2 | 4 = 7, which has no enumerator of its own, so it can only be written
  // by splitting it into names.
  const Case cases[] = {{Perks::None, "None"},
                        {Perks::Magnet, "Magnet"},
                        {static_cast<Perks>(1 | 2 | 4), "Shield Magnet Boost"}};
  for (const Case& c : cases) {
    PerkRecord record;
    record.perks = c.perks;
    const auto bytes = SerializationUtility::SerializeToByteArray(record, false, nullptr);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              std::string("<PerkRecord>\n\t<perks>") + c.text + "</perks>\n</PerkRecord>\n");
    const auto back = SerializationUtility::DeserializeFromByteArray<PerkRecord>(
        bytes, std::nullopt, false, nullptr);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->perks, c.perks) << c.text;
  }
}

TEST_F(RegistryXmlTest, ReadingIgnoresUnknownFieldsKeepsDefaultsAndRejectsBadValues) {
  // Takes plain XML, with neither compression nor a cipher, and gives an empty optional when the
  // text is refused.
  const auto read = [](std::string_view xml) {
    return SerializationUtility::DeserializeFromByteArray<ProgressRecord>(
        std::vector<uint8_t>(xml.begin(), xml.end()), std::nullopt, false, nullptr);
  };
  // The unknown extra element is skipped, launches becomes 7, and mood, which the text lacks,
  // keeps its initial value Calm.
  const auto partial =
      read("<ProgressRecord><extra>1</extra><launches>7</launches></ProgressRecord>");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->launches, 7);
  EXPECT_EQ(partial->mood, Mood::Calm);
  // One bad value is enough to refuse the whole record: letters in an integer, an enum name that
  // was not registered, and a fraction inside a list of integers.
  for (const char* bad : {"<ProgressRecord><launches>x</launches></ProgressRecord>",
                          "<ProgressRecord><mood>Angry</mood></ProgressRecord>",
                          "<ProgressRecord><scores><int>1.5</int></scores></ProgressRecord>"}) {
    EXPECT_FALSE(read(bad)) << bad;
  }
}

TEST_F(RegistryXmlTest, AnUnregisteredTypeFailsWithoutThrowing) {
  testing::LogCapture log;
  // Failure shows as an empty string plus one error and one exception in the log, so callers have
  // to check the result rather than catch.
  EXPECT_EQ(SerializationUtility::SerializeToBase64(Unregistered{}), "");
  EXPECT_EQ(log.Errors("Error on Serialization: "), 1);
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  EXPECT_FALSE(SerializationUtility::DeserializeFromBase64<Unregistered>("PFVucmVnaXN0ZXJlZC8+"));
}

}  // namespace
}  // namespace velmora
