/*
 * Tests the XML settings store against real files in a scratch folder, covering defaults, typed
 * values, damaged or oversized documents, write failures and encryption. Most tests get a store,
 * act on it, then inspect both the file on disk and the captured log. Stores, loaded resources,
 * the password and the two root folders outlive a single test, so the fixture resets them around
 * each one. To prove that nothing was written, tests delete the file or replace it with marked
 * text, then check that it stays that way.
 */
#include "M/Core/MXMLProperty.h"

#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using M::MXMLProperty;
using Type = MXMLProperty::TYPE;

// Points the data and assets folders at a scratch folder per test and forgets every store.
class MXMLPropertyTest : public ::testing::Test {
protected:
    // The process id and test name in the folder name keep test processes running side by side
    // apart. The old folders are saved before they are replaced, so TearDown can put them back.
    void SetUp() override {
        m_savedAssets = rt::Paths::AssetsDir();
        m_savedData = rt::Paths::DataDir();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() / ("mxmlproperty-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(m_root);
        // Only the resource folder is made here. The data folder is left for the store to create,
        // and one test puts a plain file in its place.
        fs::create_directories(ResourceFile("x").parent_path());
        rt::Paths::SetAssetsDir(m_root / "assets");
        rt::Paths::SetDataDir(m_root / "data");
        Forget();
    }

    // The password is process-wide like the stores, so it is cleared to keep one test's encryption
    // from reaching the next. The error_code overload keeps a failed clean-up from throwing.
    void TearDown() override {
        Forget();
        MXMLProperty::SetCryptoPassword("");
        rt::Paths::SetAssetsDir(m_savedAssets);
        rt::Paths::SetDataDir(m_savedData);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Two caches have to go: the stores themselves and the resource texts kept by rt::Resources. A
    // category that a test loads as a resource must be in this list, or a later read could be
    // given the earlier text.
    static void Forget() {
        MXMLProperty::ResetForTests();
        for (const char* category : {"MUIManager", "Broken", "Prefs"}) rt::Resources::Unload(std::string("MXMLProperty/") + category);
    }

    fs::path ResourceFile(const std::string& category) const {
        return m_root / "assets" / "Resources" / "MXMLProperty" / (category + ".xml");
    }
    fs::path PersistentFile(const std::string& category) const {
        return m_root / "data" / "M" / "MXMLProperty" / (category + ".xml");
    }

    // A missing file reads as an empty string, so a search for expected text fails instead of
    // throwing. Binary mode keeps comparisons exact to the byte.
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteFile(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    static std::shared_ptr<MXMLProperty> Prefs(bool isCrypto = false) {
        return MXMLProperty::Get("Prefs", Type::PERSISTANT, isCrypto);
    }

    fs::path m_root;
    fs::path m_savedAssets;
    fs::path m_savedData;
};

// A store is found by category and type alone: asking again with the crypto flag set still gives
// the first one, while another type gives a different store.
TEST_F(MXMLPropertyTest, GetReturnsOneStorePerCategoryAndType) {
    const auto first = MXMLProperty::Get("MUIManager", Type::RESOURCES, false);
    EXPECT_EQ(MXMLProperty::Get("MUIManager", Type::RESOURCES, false), first);
    EXPECT_EQ(MXMLProperty::Get("MUIManager", Type::RESOURCES, true), first);
    EXPECT_NE(MXMLProperty::Get("MUIManager", Type::TEMP, false), first);
    EXPECT_EQ(first->category(), "MUIManager");
    EXPECT_EQ(first->type(), Type::RESOURCES);
}

TEST_F(MXMLPropertyTest, ShippedUiSettingsHoldEveryKeyTheUiRootReads) {
    const fs::path shipped = fs::path(WRECKONING_ASSET_DIR) / "Resources" / "MXMLProperty" / "MUIManager.xml";
    fs::copy_file(shipped, ResourceFile("MUIManager"));
    const std::string before = ReadFile(ResourceFile("MUIManager"));

    rt::LogCapture log;
    const auto ui = MXMLProperty::Get("MUIManager", Type::RESOURCES, false);
    // The defaults equal the expected values, so these checks alone would pass with a key missing.
    // A missing key would be added and written, though, and the file comparison at the end catches
    // that.
    EXPECT_FLOAT_EQ(ui->GetFloat("UIObjectScaleRevision", 33.0f), 33.0f);
    EXPECT_EQ(ui->GetString("MUIRenderMode", "ScreenSpaceCamera"), "ScreenSpaceCamera");
    EXPECT_EQ(ui->GetInt("MUICameraDistance", 2000), 2000);
    EXPECT_EQ(ui->GetInt("MUIPlaneDistance", 1000), 1000);
    EXPECT_EQ(ui->GetString("MUISortingLayer", "UI"), "UI");
    // These are read without a default, so an absent key shows up as an empty optional.
    for (const char* name : {"Alert", "Confirm", "Loading", "Loading_showAnimation", "Loading_hideAnimation"}) {
        const auto value = ui->GetString(name);
        ASSERT_TRUE(value.has_value()) << name;
        EXPECT_FALSE(value->empty()) << name;
    }
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(ReadFile(ResourceFile("MUIManager")), before); // reading never wrote
}

TEST_F(MXMLPropertyTest, MissingResourceStartsEmptyAndIsWrittenBelowTheDataPath) {
    rt::LogCapture log;
    const auto store = MXMLProperty::Get("MUIManager", Type::RESOURCES, false);
    EXPECT_TRUE(store->getKeys().empty());
    // The store writes an empty document, just a Root element, as soon as it finds no file.
    EXPECT_NE(ReadFile(ResourceFile("MUIManager")).find("<Root"), std::string::npos);
    EXPECT_TRUE(log.Entries().empty()); // a missing resource is no fault
}

TEST_F(MXMLPropertyTest, MissingFileIsWarnedAboutAndCreatedEmpty) {
    rt::LogCapture log;
    const auto store = Prefs();
    EXPECT_TRUE(store->getKeys().empty());
    // Unlike a missing resource, a missing file of the persistent type is reported, once and as a
    // warning.
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[MXMLProperty] MXMLProperty() load fail : "), 1);
    EXPECT_NE(ReadFile(PersistentFile("Prefs")).find("<Root"), std::string::npos);
}

TEST_F(MXMLPropertyTest, ReadingAMissingKeyWithDefaultAddsAndWritesItOnce) {
    const auto store = Prefs();
    EXPECT_EQ(store->GetInt("Volume", 7), 7);
    EXPECT_NE(ReadFile(PersistentFile("Prefs")).find("<Volume>7</Volume>"), std::string::npos);

    // With the file gone, any further write would bring it back and be seen.
    fs::remove(PersistentFile("Prefs"));
    // The 7 stored by the first read wins over the new default of 9.
    EXPECT_EQ(store->GetInt("Volume", 9), 7);
    EXPECT_FALSE(fs::exists(PersistentFile("Prefs"))); // the second read wrote nothing

    EXPECT_EQ(store->GetString("Name", "crate"), "crate");
    // 5000000000 does not fit in 32 bits, so this also shows that the long path does not narrow.
    EXPECT_EQ(store->GetLong("Big", 5000000000LL), 5000000000LL);
    EXPECT_TRUE(store->GetBool("Flag", true));
    EXPECT_FLOAT_EQ(store->GetFloat("Scale", 0.25f), 0.25f);
    // Keys come back in the order they were added, not sorted.
    EXPECT_EQ(store->getKeys(), (std::vector<std::string>{"Volume", "Name", "Big", "Flag", "Scale"}));
    EXPECT_NE(ReadFile(PersistentFile("Prefs")).find("<Scale>0.25</Scale>"), std::string::npos);
}

TEST_F(MXMLPropertyTest, ReadingAMissingKeyWithoutDefaultChangesNothing) {
    const auto store = Prefs();
    // Getting the store has already written an empty document, so the comparison is with that text
    // and not with a missing file.
    const std::string before = ReadFile(PersistentFile("Prefs"));
    EXPECT_EQ(store->GetInt("Missing"), 0);
    EXPECT_EQ(store->GetLong("Missing"), 0);
    EXPECT_FALSE(store->GetBool("Missing"));
    EXPECT_EQ(store->GetFloat("Missing"), 0.0f);
    EXPECT_FALSE(store->GetString("Missing").has_value());
    EXPECT_TRUE(store->getKeys().empty());
    EXPECT_EQ(ReadFile(PersistentFile("Prefs")), before);
}

TEST_F(MXMLPropertyTest, RefusedKeysAndValuesAreLoggedAndChangeNothing) {
    const auto store = Prefs();
    rt::LogCapture log;
    store->setProperty("", "x", true);
    // The empty key is tried with a string and with a number, which gives the two "key is null"
    // messages expected below.
    store->setProperty("", 3, true);
    store->setProperty("Key", static_cast<const char*>(nullptr), true);
    // A key has to work as an XML element name: a space inside it or a digit at its start rules it
    // out.
    store->setProperty("two words", "x", true);
    store->setProperty("1st", "x", true);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] setProperty() key is null"), 2);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] setProperty() value is null"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] setProperty() key is not an element name"), 2);
    EXPECT_TRUE(store->getKeys().empty());
}

TEST_F(MXMLPropertyTest, RemoveWritesOnlyWhenSomethingWasRemoved) {
    const auto store = Prefs();
    store->setProperty("Keep", 1, false);
    store->setProperty("Drop", 2, true);
    // Deleting the file makes each later write visible, as in the checks that follow: removing an
    // unknown key writes nothing, and neither does a removal with the write flag off.
    fs::remove(PersistentFile("Prefs"));

    store->Remove("Missing", true);
    EXPECT_FALSE(fs::exists(PersistentFile("Prefs")));
    store->Remove("Drop", false);
    EXPECT_FALSE(fs::exists(PersistentFile("Prefs")));
    EXPECT_EQ(store->getKeys(), std::vector<std::string>{"Keep"});
    // Puts the key back in memory only, so the next removal has something to remove and is the one
    // that writes.
    store->setProperty("Drop", 2, false);
    store->Remove("Drop", true);
    const std::string written = ReadFile(PersistentFile("Prefs"));
    // Keep was not touched by the last call, yet it is in the file: a write puts out the whole
    // document.
    EXPECT_NE(written.find("<Keep>1</Keep>"), std::string::npos);
    EXPECT_EQ(written.find("Drop"), std::string::npos);
}

// The inner scope lets go of the first store and the reset forgets it, so the second half has to
// read everything from the file.
TEST_F(MXMLPropertyTest, ValuesReadBackAfterReload) {
    {
        const auto store = Prefs();
        store->setProperty("Int", -12, false);
        store->setProperty("Long", std::int64_t{-9000000000}, false);
        store->setProperty("Bool", true, false);
        store->setProperty("Float", 0.1f, false);
        // Holds characters that XML reserves, so it survives only if writing escapes them and
        // reading undoes that.
        store->setProperty("Text", "a<b & \"c\"", false);
        store->setProperty("Padded", "  two  ", false);
        // A value of spaces alone is easily lost as layout between elements, so it is checked
        // apart from the padded and the empty one.
        store->setProperty("Blank", "   ", false);
        store->setProperty("Empty", "", false);
        store->setProperty("Int", 12, false); // replaces, keeps its place
        // Every value above was set without writing, so this call is what brings them to disk.
        ASSERT_TRUE(store->Flush());
    }
    MXMLProperty::ResetForTests();
    const auto store = Prefs();
    EXPECT_EQ(store->getKeys(),
              (std::vector<std::string>{"Int", "Long", "Bool", "Float", "Text", "Padded", "Blank", "Empty"}));
    EXPECT_EQ(store->GetInt("Int"), 12);
    EXPECT_EQ(store->GetLong("Long"), -9000000000LL);
    EXPECT_TRUE(store->GetBool("Bool"));
    // Compared exactly, not within a tolerance: the written text must carry enough digits to give
    // the same float again.
    EXPECT_EQ(store->GetFloat("Float"), 0.1f);
    EXPECT_EQ(store->GetString("Text"), "a<b & \"c\"");
    EXPECT_EQ(store->GetString("Padded"), "  two  ");
    EXPECT_EQ(store->GetString("Blank"), "   ");
    EXPECT_EQ(store->GetString("Empty"), "");
}

TEST_F(MXMLPropertyTest, StoredTextThatDoesNotConvertThrowsNamingTheKey) {
    const auto store = Prefs();
    store->setProperty("Speed", "fast", false);
    // The unary plus turns each lambda into a plain function pointer, which gives the list one
    // element type. Two of the reads pass a default, showing that a default does not hide a stored
    // value that fails to convert.
    for (const auto& read : {+[](MXMLProperty& s) { s.GetInt("Speed"); }, +[](MXMLProperty& s) { s.GetLong("Speed", 1); },
                             +[](MXMLProperty& s) { s.GetBool("Speed"); }, +[](MXMLProperty& s) { s.GetFloat("Speed", 1.0f); }}) {
        try {
            read(*store);
            ADD_FAILURE() << "expected a conversion error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("Speed"), std::string::npos);
        }
    }
}

TEST_F(MXMLPropertyTest, SyntaxErrorsAreLoggedWithDocumentAndOffset) {
    // The closing tag does not match. Counting from 0, <Root> takes 0 to 5, <a> 6 to 8, the 1 is
    // at 9 and </ at 10 and 11, so the wrong name b is at offset 12, as expected below.
    WriteFile(PersistentFile("Prefs"), "<Root><a>1</b></Root>");
    // This one simply ends with both elements still open.
    WriteFile(ResourceFile("Broken"), "<Root><a>");
    rt::LogCapture log;
    EXPECT_TRUE(Prefs()->getKeys().empty());
    EXPECT_TRUE(MXMLProperty::Get("Broken", Type::RESOURCES, false)->getKeys().empty());
    ASSERT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] MXMLProperty() xml error in "), 2);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, PersistentFile("Prefs").filename().string() + " at offset 12 : "), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "in MXMLProperty/Broken at offset "), 1);
}

TEST_F(MXMLPropertyTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
    // The volume element is well formed, but the later mismatch refuses the whole document, so no
    // key is kept from it.
    const std::string broken = "<Root><volume>0.8</volume><a>1</b></Root>";
    WriteFile(PersistentFile("Prefs"), broken);
    rt::LogCapture log;
    EXPECT_TRUE(Prefs()->getKeys().empty());
    fs::path aside = PersistentFile("Prefs");
    // The += operator appends to the file name without a separator, giving Prefs.xml.unreadable in
    // the same folder.
    aside += ".unreadable";
    EXPECT_EQ(ReadFile(aside), broken) << "the player's file survives byte for byte";
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "kept the unreadable file as"), 1);
    EXPECT_TRUE(fs::exists(PersistentFile("Prefs"))) << "a fresh document takes its place";
}

TEST_F(MXMLPropertyTest, ABrokenResourceGivesTheDefaultsWithOneMessageAndIsNeverWritten) {
    // The 1500 before the break must not be used: the read below expects its own default of 2000.
    const std::string broken = "<Root><MUICameraDistance>1500</MUICameraDistance><a>";
    WriteFile(ResourceFile("Broken"), broken);
    rt::LogCapture log;
    const auto store = MXMLProperty::Get("Broken", Type::RESOURCES, false);
    EXPECT_TRUE(store->getKeys().empty());
    EXPECT_EQ(store->GetInt("MUICameraDistance", 2000), 2000);
    EXPECT_EQ(store->GetString("MUISortingLayer", "UI"), "UI");
    store->setProperty("MUIPlaneDistance", 1000, true);
    EXPECT_EQ(store->GetInt("MUIPlaneDistance"), 1000) << "held in memory for the run";
    EXPECT_EQ(ReadFile(ResourceFile("Broken")), broken) << "a resource is read-only: never replaced";
    // The one entry is Broken.xml itself, so neither a backup nor a temporary file was left in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ResourceFile("Broken").parent_path()), fs::directory_iterator()), 1)
        << "nothing is written beside it either";
    // The reads with defaults and the write request after loading add no messages of their own.
    ASSERT_EQ(log.Entries().size(), 1u) << "one message for the broken resource";
    EXPECT_NE(log.Entries()[0].text.find(ResourceFile("Broken").string()), std::string::npos) << log.Entries()[0].text;
}

// Deep nesting made the written file grow with the square of the depth (a 700 KB resource asked
// for gigabytes); such a document is refused at load, a resource stays read-only and unwritten.
TEST_F(MXMLPropertyTest, DocumentsNestedTooDeepAreRefusedNamingTheFileAndNeverWrittenBack) {
    // Builds a chain of n elements below Root. With depth 2 it is <n><n>1</n></n>, which makes
    // three levels counting Root.
    const auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<n>";
            close += "</n>";
        }
        return "<Root><MUICameraDistance>1500</MUICameraDistance>" + open + "1" + close + "</Root>";
    };
    const std::string deep = nested(3000);
    WriteFile(ResourceFile("Broken"), deep);
    WriteFile(PersistentFile("Prefs"), deep);
    rt::LogCapture log;
    const auto resource = MXMLProperty::Get("Broken", Type::RESOURCES, false);
    EXPECT_EQ(resource->GetInt("MUICameraDistance", 2000), 2000) << "refused whole: the defaults are served";
    EXPECT_EQ(resource->GetInt("MUIPlaneDistance", 1000), 1000);
    EXPECT_EQ(ReadFile(ResourceFile("Broken")), deep) << "a missing key never writes a refused resource";
    EXPECT_TRUE(Prefs()->getKeys().empty());
    fs::path aside = PersistentFile("Prefs");
    aside += ".unreadable";
    EXPECT_EQ(ReadFile(aside), deep);
    // The deep text is far longer than 100 bytes, so a small file shows that a fresh document
    // replaced it.
    EXPECT_LT(fs::file_size(PersistentFile("Prefs")), 100u);
    const std::string limit = "nested deeper than " + std::to_string(MXMLProperty::MaxDepth) + " elements";
    EXPECT_EQ(log.Count(rt::LogLevel::Error, ResourceFile("Broken").string()), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, PersistentFile("Prefs").string()), 1);
    // One message for each of the two documents, both giving the limit.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, limit), 2);

    // Without this the store from the refused file would be returned again and the new file never
    // read.
    Forget();
    WriteFile(PersistentFile("Prefs"), nested(MXMLProperty::MaxDepth - 1)); // Root, then the nest: exactly the limit
    EXPECT_EQ(Prefs()->GetInt("MUICameraDistance"), 1500);
}

TEST_F(MXMLPropertyTest, ADocumentIsWrittenOnlyWhenItChangedAndNeverPastItsBound) {
    const auto store = Prefs();
    store->setProperty("Volume", 3, true);
    // Holds the same data as the store plus a comment the store has never seen, so any rewrite
    // would lose the comment and show up.
    const std::string marker = "<Root><Volume>3</Volume></Root><!-- as written -->";
    WriteFile(PersistentFile("Prefs"), marker);
    // Setting the value it already has does not count as a change, even with the write flag on.
    store->setProperty("Volume", 3, true);
    EXPECT_EQ(store->GetInt("Volume", 4), 3);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(ReadFile(PersistentFile("Prefs")), marker) << "nothing changed, nothing written";

    rt::LogCapture log;
    // The value alone fills the bound, so the tags around it push the document over. This call and
    // the Flush after it each log the refusal, hence the count of 2.
    store->setProperty("Name", std::string(MXMLProperty::MaxDocumentBytes, 'x'), true);
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(ReadFile(PersistentFile("Prefs")), marker) << "an oversized document leaves the file as it was";
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "over the bound of " + std::to_string(MXMLProperty::MaxDocumentBytes) + " bytes"), 2);
    // Dropping the long value brings the document back under the bound, and the store can write
    // again.
    store->Remove("Name", true);
    store->setProperty("Volume", 5, true);
    EXPECT_NE(ReadFile(PersistentFile("Prefs")).find("<Volume>5</Volume>"), std::string::npos);

    Forget();
    // The same bound holds for reading: the file is well formed and refused for its size alone.
    WriteFile(PersistentFile("Prefs"), "<Root><Name>" + std::string(MXMLProperty::MaxDocumentBytes, 'x') + "</Name></Root>");
    EXPECT_TRUE(Prefs()->getKeys().empty()) << "an oversized file is refused when read";
}

TEST_F(MXMLPropertyTest, ASecondUnreadableFileDoesNotReplaceTheFirstBackup) {
    const std::string first = "<Root><volume>0.8</volume><a>1</b></Root>";
    const std::string second = "<Root><volume>0.3</volume><c>";
    fs::path aside = PersistentFile("Prefs");
    aside += ".unreadable";
    fs::path asideAgain = PersistentFile("Prefs");
    asideAgain += ".unreadable-2";
    WriteFile(PersistentFile("Prefs"), first);
    EXPECT_TRUE(Prefs()->getKeys().empty());
    // Makes the next Prefs() load the second broken file instead of returning the store it already
    // has.
    Forget();
    WriteFile(PersistentFile("Prefs"), second);
    // Capturing starts after the first load, so only the message about the second backup is
    // counted.
    rt::LogCapture log;
    EXPECT_TRUE(Prefs()->getKeys().empty());
    EXPECT_EQ(ReadFile(aside), first) << "the first backup survives";
    EXPECT_EQ(ReadFile(asideAgain), second);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "kept the unreadable file as " + asideAgain.string()), 1);
}

TEST_F(MXMLPropertyTest, WriteFailuresAreLoggedAndReported) {
    // A plain file where a folder is needed makes every write below it fail, whatever rights the
    // test runs with.
    WriteFile(m_root / "data", "a file where the data folder should be");
    rt::LogCapture log;
    const auto store = Prefs(); // creating the empty document already fails to write
    EXPECT_NO_THROW(store->GetInt("Volume", 3));
    EXPECT_FALSE(store->Flush());
    // The three failures are the creation of the empty document, the default added by GetInt and
    // the explicit Flush.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] Flush() write fail : "), 3);
    EXPECT_EQ(store->GetInt("Volume"), 3); // the value is still held in memory
}

// Only the persistent type lives below the data folder; the other three are below the assets
// folder.
TEST_F(MXMLPropertyTest, TargetPathPerType) {
    const struct {
        Type type;
        fs::path expected;
    } cases[] = {
        {Type::RESOURCES, m_root / "assets/Resources/MXMLProperty/Prefs.xml"},
        {Type::PERSISTANT, m_root / "data/M/MXMLProperty/Prefs.xml"},
        {Type::EDITOR, m_root / "assets/M/MXMLProperty/Prefs.xml"},
        {Type::TEMP, m_root / "assets/Temp/Prefs.xml"},
    };
    for (const auto& c : cases) {
        const auto store = MXMLProperty::Get("Prefs", c.type, false);
        EXPECT_EQ(store->TargetPath(), c.expected.lexically_normal());
        // Getting a store for a missing document creates it, so the file must exist at the
        // expected place without any set or flush.
        EXPECT_TRUE(fs::exists(c.expected)) << c.expected;
    }
}

TEST_F(MXMLPropertyTest, EncryptedStoreWithoutPasswordWritesNothing) {
    rt::LogCapture log;
    const auto store = Prefs(true);
    store->setProperty("Coins", 10, true);
    EXPECT_FALSE(store->Flush());
    // Creation, the set with its write flag and the explicit Flush are each refused once.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] Flush() no crypto password set"), 3);
    // With no password the store leaves no file at all, rather than falling back to plain text.
    EXPECT_FALSE(fs::exists(PersistentFile("Prefs")));
}

TEST_F(MXMLPropertyTest, EncryptedStoreIsSealedAndReadsBackOnlyWithItsPassword) {
    MXMLProperty::SetCryptoPassword("correct horse");
    Prefs(true)->setProperty("Coins", 1234, true);
    const std::string sealed = ReadFile(PersistentFile("Prefs"));
    // Neither the key nor the value may be readable in the file.
    EXPECT_EQ(sealed.find("Coins"), std::string::npos);
    EXPECT_EQ(sealed.find("1234"), std::string::npos);

    // The reset forgets the stores but keeps the password, so the next read decrypts the file
    // without setting it again.
    MXMLProperty::ResetForTests();
    EXPECT_EQ(Prefs(true)->GetInt("Coins"), 1234);

    MXMLProperty::ResetForTests();
    MXMLProperty::SetCryptoPassword("wrong");
    rt::LogCapture log;
    // A failed decryption leaves the store empty, so the read gives the 0 of a missing key, and
    // the cause is in the log.
    EXPECT_EQ(Prefs(true)->GetInt("Coins"), 0);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[MXMLProperty] MXMLProperty() decrypt fail : "), 1);
}

TEST_F(MXMLPropertyTest, AnEncryptedStoreWrittenByEarlierVersionsStillReads) {
    // Prefs.sealed was written by an earlier build with "Coins" = 1234 under "correct horse".
    fs::create_directories(PersistentFile("Prefs").parent_path());
    // Works on a copy in the scratch folder, so the stored sample cannot be changed by the test.
    fs::copy_file(fs::path(WRECKONING_TEST_DATA) / "MXMLProperty" / "Prefs.sealed", PersistentFile("Prefs"));
    MXMLProperty::SetCryptoPassword("correct horse");
    EXPECT_EQ(Prefs(true)->GetInt("Coins"), 1234);
}

} // namespace
