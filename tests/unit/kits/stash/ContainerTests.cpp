// The save container: values round-trip through encrypted local storage; a wrong password, any
// changed byte, a truncated or foreign entry and a record of the wrong shape are each reported
// and never lead to a write.
#include "kits/stash/Aead.h"
#include "kits/stash/Base64.h"
#include "kits/stash/Container.h"
#include "kits/stash/KeyCache.h"
#include "kits/stash/Pbkdf2.h"
#include "kits/stash/RecordShape.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/device/LocalStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kits::stash::Container;
using kits::stash::Status;

constexpr const char* kName = "Quarrs/SaveFile.stash";
constexpr const char* kPassword = "correct horse battery staple";
// Keeps key derivation quick. The count is part of what makes the key, so every reader of an entry
// must use the count it was written with.
constexpr int kFastIterations = 1000;

struct Record {
    int coin = 0;
    std::string equipWeapon;
    std::map<std::string, int> weaponDic;
    bool sound = true;
    friend bool operator==(const Record&, const Record&) = default;
};
// The generated reader fetches each field with at(), so a missing field or a value that isn't an
// object throws instead of leaving defaults.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, coin, equipWeapon, weaponDic, sound)

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = rt::Paths::DataDir() / "ContainerTest" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        m_storage = std::make_unique<rt::LocalStorage>(m_dir / "store.db");
        ASSERT_TRUE(m_storage->IsOpen()) << m_storage->Error();
    }
    void TearDown() override {
        // The storage closes before its directory is deleted, so no open file is removed under it.
        m_storage.reset();
        fs::remove_all(m_dir);
    }

    // The container gets a plain pointer to the fixture's storage, so m_storage must outlive each
    // container made from these settings.
    kits::stash::Settings Settings(std::string password = kPassword) const {
        return {kName, std::move(password), kFastIterations, m_storage.get()};
    }
    std::optional<std::string> Stored() const { return m_storage->Get(kName); }

    // Saves a container holding one value and returns the stored text.
    std::string SaveSample() {
        Container container(Settings());
        // Needs an absent entry. A test that calls this twice has to remove the first save in
        // between, or the load finds it and this check fails.
        EXPECT_EQ(container.Load().status, Status::NotFound);
        container.SetString("name", "secret value");
        EXPECT_TRUE(container.Save().Ok());
        return *Stored();
    }

    // Stores `payload` sealed exactly as the container does, so that only its shape is wrong.
    void StoreSealedPayload(const std::string& payload) {
        std::array<std::uint8_t, kits::stash::SaltSize> salt{};
        ASSERT_TRUE(kits::stash::RandomBytes(salt));
        // Password and iteration count match Settings(), so the container can open the entry and
        // gets as far as checking the record inside.
        const auto key = kits::stash::DeriveKey(kPassword, salt, kFastIterations);
        ASSERT_TRUE(key);
        std::string error;
        // The salt goes in beside the key because the stored form carries it in its header, where
        // a later load finds it to derive the same key.
        const std::string stored = kits::stash::SealStoredForm(*key, salt, std::vector<std::uint8_t>(payload.begin(), payload.end()), error);
        ASSERT_FALSE(stored.empty()) << error;
        ASSERT_TRUE(m_storage->Set(kName, stored));
    }

    fs::path m_dir;
    std::unique_ptr<rt::LocalStorage> m_storage;
};

TEST_F(ContainerTest, ValuesRoundTrip) {
    const Record record{120, "GUN0002", {{"GUN0001", 0}, {"GUN0002", 0}}, false};
    {
        Container container(Settings());
        const kits::stash::Result loaded = container.Load();
        EXPECT_EQ(loaded.status, Status::NotFound);
        // A missing entry is the normal first start: it is usable and has no error text, unlike
        // the failed loads tested below.
        EXPECT_TRUE(loaded.Usable());
        EXPECT_TRUE(loaded.error.empty());
        container.SetString("text", "h\xC3\xA9llo \"quoted\"");
        // The lowest 32-bit int, written as a subtraction because 2147483648 on its own doesn't
        // fit an int.
        container.SetInt("int", -2147483647 - 1);
        container.SetBool("flag", true);
        container.SetJson("json", nlohmann::json{{"list", {1, 2, 3}}, {"nested", {{"x", nullptr}}}});
        container.Set("record", record);
        container.SetInt("dropped", 5);
        EXPECT_TRUE(container.Remove("dropped"));
        EXPECT_FALSE(container.Remove("dropped"));
        ASSERT_TRUE(container.Save().Ok());
    }
    Container container(Settings());
    ASSERT_EQ(container.Load().status, Status::Ok);
    // Keys come back sorted by name, not in the order they were set, and the removed one is gone.
    EXPECT_EQ(container.Keys(), (std::vector<std::string>{"flag", "int", "json", "record", "text"}));
    EXPECT_EQ(container.GetString("text"), "h\xC3\xA9llo \"quoted\"");
    EXPECT_EQ(container.GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(container.GetBool("flag"), true);
    EXPECT_EQ(container.GetJson("json")->at("list"), nlohmann::json({1, 2, 3}));
    EXPECT_EQ(container.Get<Record>("record"), record);
    EXPECT_FALSE(container.Has("dropped"));

    // Reads of another kind, or of an absent key, give nothing.
    EXPECT_FALSE(container.GetInt("text"));
    // Kinds aren't converted: a number is no bool, just as a bool is no string.
    EXPECT_FALSE(container.GetBool("int"));
    EXPECT_FALSE(container.GetString("flag"));
    EXPECT_FALSE(container.GetString("missing"));
    rt::LogCapture log;
    // The key exists but holds a string, so building a Record from it fails. That is logged as an
    // error, and the caller still just gets an empty optional.
    EXPECT_FALSE(container.Get<Record>("text"));
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Stash]"), 1);
}

TEST_F(ContainerTest, IntegersOutsideThe32BitRangeAreNotInts) {
    Container container(Settings());
    container.StartEmpty();
    // 2^40 fits int64_t but not int, and 2^63 fits only the unsigned type. The low 32 bits of both
    // are zero, so a plain cast would pass them off as a believable 0.
    container.SetJson("big", nlohmann::json(std::int64_t{1} << 40));
    container.SetJson("huge", nlohmann::json(std::uint64_t{1} << 63));
    EXPECT_FALSE(container.GetInt("big"));
    EXPECT_FALSE(container.GetInt("huge"));
}

TEST_F(ContainerTest, StoredTextIsBase64OfEncryptedBytes) {
    const std::string text = SaveSample();
    const auto bytes = kits::stash::Base64Decode(text);
    ASSERT_TRUE(bytes);
    // The first four bytes mark the format and are readable without a key; the saved value must
    // not be.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "WSTS");
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()).find("secret value"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST_F(ContainerTest, EverySaveUsesAFreshNonce) {
    Container container(Settings());
    ASSERT_TRUE(container.Load().Usable());
    container.SetInt("coin", 7);
    ASSERT_TRUE(container.Save().Ok());
    const auto first = kits::stash::Base64Decode(*Stored());
    ASSERT_TRUE(container.Save().Ok());
    const auto second = kits::stash::Base64Decode(*Stored());
    ASSERT_TRUE(first && second);
    // The same values are sealed twice, so the lengths agree and the ranges below can be compared
    // byte for byte.
    ASSERT_EQ(first->size(), second->size());
    EXPECT_NE(*first, *second);
    // The layout is 4 marker bytes, 1 version byte, the salt at 5 to 20, the nonce at 21 to 32,
    // then ciphertext and tag. Keeping the salt keeps the key, so no save has to derive again, and
    // for that very reason the nonce must change: an authenticated cipher loses its protection
    // when a nonce repeats under one key.
    EXPECT_TRUE(std::equal(first->begin() + 5, first->begin() + 21, second->begin() + 5)) << "the salt stays";
    EXPECT_FALSE(std::equal(first->begin() + 21, first->begin() + 33, second->begin() + 21)) << "the nonce changes";

    Container reread(Settings());
    ASSERT_EQ(reread.Load().status, Status::Ok);
    EXPECT_EQ(reread.GetInt("coin"), 7);
}

TEST_F(ContainerTest, KeyIsDerivedOncePerPasswordAndSalt) {
    kits::stash::ClearKeyCache();
    const std::uint64_t before = kits::stash::KeyDerivationCount();
    SaveSample();
    Container again(Settings());
    ASSERT_EQ(again.Load().status, Status::Ok);
    ASSERT_TRUE(again.Save().Ok());
    // One derivation covers four steps: the load that finds nothing, its save, and the load and
    // save of the second container, which reads the same salt from the header.
    EXPECT_EQ(kits::stash::KeyDerivationCount(), before + 1);

    Container wrong(Settings("another password"));
    EXPECT_EQ(wrong.Load().status, Status::WrongPassword);
    // The password is part of the cache key, so another one with the same salt costs a derivation
    // of its own before it can be found wrong.
    EXPECT_EQ(kits::stash::KeyDerivationCount(), before + 2);
}

TEST_F(ContainerTest, ANewContainerDerivesItsKeyWhenLoadedSoNoSaveWaitsForIt) {
    for (const bool deliberate : {false, true}) {
        kits::stash::ClearKeyCache();
        ASSERT_TRUE(m_storage->Remove(kName));
        const std::uint64_t before = kits::stash::KeyDerivationCount();
        Container container(Settings());
        ASSERT_EQ(container.Load().status, Status::NotFound);
        // StartEmpty adds a second derivation. With the load's salt it would have hit the cache,
        // so it must be picking a new salt and making the key for it at once.
        if (deliberate) container.StartEmpty();
        EXPECT_EQ(kits::stash::KeyDerivationCount(), before + (deliberate ? 2 : 1)) << "the key of a new save comes with the load";
        const std::uint64_t loaded = kits::stash::KeyDerivationCount();
        container.SetInt("coin", 1);
        ASSERT_TRUE(container.Save().Ok());
        container.SetInt("coin", 2);
        ASSERT_TRUE(container.Save().Ok());
        EXPECT_EQ(kits::stash::KeyDerivationCount(), loaded) << "the first save of a new player derives nothing";

        // With the cache empty, the key has to come from the password and the stored header alone,
        // as after a restart.
        kits::stash::ClearKeyCache();
        Container reread(Settings());
        ASSERT_EQ(reread.Load().status, Status::Ok);
        EXPECT_EQ(reread.GetInt("coin"), 2);
    }
}

TEST_F(ContainerTest, WrongPasswordIsReportedWithoutSecretsAndWritesNothing) {
    const std::string stored = SaveSample();
    rt::LogCapture log;
    Container container(Settings("letmein"));
    const kits::stash::Result result = container.Load();
    EXPECT_EQ(result.status, Status::WrongPassword);
    EXPECT_FALSE(result.Usable());
    EXPECT_NE(result.error.find(kName), std::string::npos);
    EXPECT_NE(result.error.find("wrong password or the data was changed"), std::string::npos);
    EXPECT_TRUE(container.Keys().empty());

    // Setters still work after a failed load and change only memory. It is Save that refuses,
    // which keeps the player's existing entry intact.
    container.SetInt("coin", 1);
    EXPECT_EQ(container.Save().status, Status::NotLoaded);
    EXPECT_EQ(Stored(), stored);
    // Checks both the password that was tried and the right one, in all entries logged since the
    // capture began.
    for (const rt::LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.text.find("letmein"), std::string::npos);
        EXPECT_EQ(entry.text.find(kPassword), std::string::npos);
    }
}

TEST_F(ContainerTest, DamagedEntriesAreReportedAndWriteNothing) {
    const std::string good = SaveSample();
    const std::vector<std::uint8_t> bytes = *kits::stash::Base64Decode(good);
    // Works on a copy, so each case differs from the good entry in a single bit.
    const auto flipped = [&bytes](size_t at) {
        std::vector<std::uint8_t> copy = bytes;
        copy[at] ^= 0x01;
        return kits::stash::Base64Encode(copy);
    };
    const auto cut = [&bytes](size_t size) {
        return kits::stash::Base64Encode(std::span(bytes).first(size));
    };
    struct Case {
        const char* what;
        std::string stored;
        Status expected;
        const char* cause;
    };
    // Marker, version, length and Base64 are checked without a key and give Corrupt. Version 1
    // with its lowest bit flipped reads as 0. Damage to salt, nonce, ciphertext or tag shows up
    // only when authentication fails, where it can't be told from a wrong password, hence the
    // shared status and text. Cutting 5 bytes leaves enough to try opening; keeping 40 leaves just
    // 7 after the 33 bytes of header and nonce, which is too short.
    const std::vector<Case> cases = {
        {"magic changed", flipped(0), Status::Corrupt, "bad header"},
        {"version changed", flipped(4), Status::Corrupt, "unknown format version 0"},
        {"salt byte flipped", flipped(10), Status::WrongPassword, "wrong password or the data was changed"},
        {"nonce byte flipped", flipped(25), Status::WrongPassword, "wrong password or the data was changed"},
        {"ciphertext byte flipped", flipped(40), Status::WrongPassword, "wrong password or the data was changed"},
        {"tag byte flipped", flipped(bytes.size() - 1), Status::WrongPassword, "wrong password or the data was changed"},
        {"cut short", cut(bytes.size() - 5), Status::WrongPassword, "wrong password or the data was changed"},
        {"truncated to the header", cut(40), Status::Corrupt, "truncated"},
        {"empty", "", Status::Corrupt, "truncated"},
        {"not Base64", "this is not base64!", Status::Corrupt, "not Base64"},
        {"Base64 with a character missing", good.substr(1), Status::Corrupt, "not Base64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_storage->Set(kName, c.stored));
        // A new capture for each case, so the count below covers this one load.
        rt::LogCapture log;
        Container container(Settings());
        const kits::stash::Result result = container.Load();
        EXPECT_EQ(result.status, c.expected) << result.error;
        EXPECT_NE(result.error.find(c.cause), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(kName), std::string::npos) << result.error;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Stash]"), 1);
        EXPECT_FALSE(container.CanSave());
        EXPECT_EQ(container.Save().status, Status::NotLoaded);
        EXPECT_EQ(Stored(), c.stored) << "a failed load must not lead to a write";
    }
}

TEST_F(ContainerTest, RecordOfTheWrongShapeIsReported) {
    // The first and last payloads don't parse; the middle two are valid JSON but not objects. All
    // four decrypt properly, so the status is BadRecord and not WrongPassword.
    for (const char* payload : {"{\"coin\": 1", "[1, 2, 3]", "\"text\"", "not json at all"}) {
        SCOPED_TRACE(payload);
        StoreSealedPayload(payload);
        const std::optional<std::string> stored = Stored();
        Container container(Settings());
        const kits::stash::Result result = container.Load();
        EXPECT_EQ(result.status, Status::BadRecord) << result.error;
        EXPECT_NE(result.error.find("record"), std::string::npos);
        EXPECT_EQ(container.Save().status, Status::NotLoaded);
        EXPECT_EQ(Stored(), stored);
    }
}

TEST_F(ContainerTest, RecordsNestedTooDeepOrWithADoubledKeyAreRefusedWhole) {
    // Wraps `inner` in `depth` arrays, so nested(2, "1") gives [[1]].
    const auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
    };
    const int limit = kits::stash::MaxRecordDepth;
    const struct {
        std::string payload;
        const char* fault; // empty: the record is taken in
    } cases[] = {
        {"{\"deep\": " + nested(200000, "1") + "}", "nested deeper than 64 levels"},
        {"{\"coin\": 1, \"other\": " + nested(limit, "{}") + "}", "nested deeper than 64 levels"},
        {"{\"coin\": 1, \"coin\": 2}", "the key \"coin\" appears twice"},
        {"{\"r\": {\"a\": {\"x\": 1}, \"b\": {\"x\": 2, \"x\": 3}}}", "the key \"x\" appears twice"},
        {"{\"r\": {\"x\": 1}, \"s\": {\"x\": 1}, \"deep\": " + nested(limit - 1, "1") + "}", ""},
    };
    for (const auto& c : cases) {
        // The first payload is over 400,000 characters long, so the trace shows just its start.
        SCOPED_TRACE(c.payload.substr(0, 60));
        StoreSealedPayload(c.payload);
        const std::optional<std::string> stored = Stored();
        Container container(Settings());
        const kits::stash::Result result = container.Load();
        if (*c.fault == '\0') {
            // The accepted case also has "x" in two sibling objects: a key must be unique within
            // its own object, not across the record.
            EXPECT_TRUE(result.Ok()) << result.error;
            continue;
        }
        EXPECT_EQ(result.status, Status::BadRecord) << result.error;
        EXPECT_NE(result.error.find(c.fault), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(kName), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(m_storage->File().string()), std::string::npos) << result.error;
        // "coin" comes before the fault in two of the cases and still isn't there: nothing read
        // ahead of the fault is kept.
        EXPECT_FALSE(container.Has("coin"));
        EXPECT_EQ(container.Save().status, Status::NotLoaded);
        EXPECT_EQ(Stored(), stored);
    }
}

TEST_F(ContainerTest, SaveNeedsALoadOrADeliberateFreshStart) {
    const std::string stored = SaveSample();
    Container unloaded(Settings());
    unloaded.SetInt("coin", 1);
    // Without a load the container can't know what is stored, so it refuses to save and the sample
    // stays as it was.
    EXPECT_EQ(unloaded.Save().status, Status::NotLoaded);
    EXPECT_EQ(Stored(), stored);

    ASSERT_TRUE(m_storage->Set(kName, "garbage"));
    Container container(Settings("forgotten"));
    EXPECT_EQ(container.Load().status, Status::Corrupt);
    // Lifts the block left by the failed load. The next save replaces the unreadable entry, and
    // from then on this container's password is the one that opens it.
    container.StartEmpty();
    container.SetInt("coin", 3);
    ASSERT_TRUE(container.Save().Ok());

    Container reread(Settings("forgotten"));
    ASSERT_EQ(reread.Load().status, Status::Ok);
    EXPECT_EQ(reread.GetInt("coin"), 3);
    EXPECT_FALSE(reread.Has("name"));
}

TEST_F(ContainerTest, TextThatIsNotUtf8IsRefusedWithoutWriting) {
    Container container(Settings());
    ASSERT_TRUE(container.Load().Usable());
    // A lone 0xC3 starts a two-byte UTF-8 character that never ends. SetString takes it without
    // complaint; the fault comes out when Save turns the values into text, before anything is
    // stored.
    container.SetString("name", "bad \xC3");
    EXPECT_EQ(container.Save().status, Status::BadRecord);
    EXPECT_FALSE(Stored());
}

TEST_F(ContainerTest, UnavailableStorageIsReported) {
    const fs::path file = m_dir / "broken" / "store.db";
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LocalStorage tries to open it.
    std::ofstream(file) << std::string(512, '#');
    rt::LocalStorage broken(file);
    ASSERT_FALSE(broken.IsOpen());

    Container container({kName, kPassword, kFastIterations, &broken});
    EXPECT_EQ(container.Load().status, Status::StorageUnavailable);
    // StartEmpty gets past the NotLoaded check, so the failure below comes from the storage
    // itself, and its error names the file.
    container.StartEmpty();
    const kits::stash::Result saved = container.Save();
    EXPECT_EQ(saved.status, Status::StorageUnavailable);
    EXPECT_NE(saved.error.find(file.string()), std::string::npos) << saved.error;
}

TEST_F(ContainerTest, DefaultIterationCountRoundTrips) {
    kits::stash::Settings settings{kName, kPassword};
    settings.storage = m_storage.get();
    // Reading this back is the only check that pins the default. Existing saves can be opened only
    // with the count they were made with, so a new default would shut players out of them.
    EXPECT_EQ(settings.iterations, 600'000);
    {
        Container container(settings);
        ASSERT_TRUE(container.Load().Usable());
        container.SetBool("firstGuide", true);
        ASSERT_TRUE(container.Save().Ok());
    }
    Container container(settings);
    ASSERT_EQ(container.Load().status, Status::Ok);
    EXPECT_EQ(container.GetBool("firstGuide"), true);

    // The same bytes are not readable with another iteration count.
    Container fewer(Settings());
    // The count isn't taken from the entry. 1000 rounds give another key than 600,000, and the
    // mismatch is reported just like a wrong password.
    EXPECT_EQ(fewer.Load().status, Status::WrongPassword);
}

TEST_F(ContainerTest, UsesTheDefaultStorageWhenNoneIsGiven) {
    const fs::path previous = rt::Paths::DataDir();
    // Drops the shared storage before the directory changes, so that its next use opens a file
    // under the new one.
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(m_dir / "data");
    {
        Container container({kName, kPassword, kFastIterations});
        ASSERT_TRUE(container.Load().Usable());
        container.SetInt("level", 4);
        ASSERT_TRUE(container.Save().Ok());
    }
    EXPECT_TRUE(rt::LocalStorage::Default().Has(kName));
    // Forces the default storage to be opened again, so the value below is read from the file and
    // not from the old object.
    rt::LocalStorage::ResetDefault();
    Container container({kName, kPassword, kFastIterations});
    ASSERT_EQ(container.Load().status, Status::Ok);
    EXPECT_EQ(container.GetInt("level"), 4);
    // The shared storage is let go before TearDown deletes the directory it lives in, and before
    // the old data directory is put back for later tests.
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(previous);
}

} // namespace

namespace {

// The salt in a stored text's header.
std::array<std::uint8_t, kits::stash::SaltSize> HeaderSalt(const std::string& stored) {
    const auto bytes = kits::stash::Base64Decode(stored);
    std::array<std::uint8_t, kits::stash::SaltSize> salt{};
    // The salt starts after the 4 marker bytes and the version byte. Text that doesn't decode, or
    // is too short to hold it, leaves the result all zeros.
    if (bytes && bytes->size() >= 5 + salt.size()) std::copy_n(bytes->begin() + 5, salt.size(), salt.begin());
    return salt;
}

TEST_F(ContainerTest, AKeyDerivedAheadInSlicesIsTheOneTheLoadUses) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a stored save" : "a new save");
        ASSERT_TRUE(m_storage->Remove(kName));
        if (stored) SaveSample();
        // SaveSample has just cached the key for its salt. Without this the sliced derivation
        // would finish at once and the count of calls below would be wrong.
        kits::stash::ClearKeyCache();
        // The plan names the salt the coming load will use: the one in the header for a stored
        // save, a new one when there is no entry.
        const std::optional<kits::stash::KeyPlan> plan = kits::stash::PlanKey(Settings());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->stored, stored);
        if (stored) {
            EXPECT_EQ(plan->salt, HeaderSalt(*Stored()));
        }
        kits::stash::SlicedKeyDerivation slices(kPassword, plan->salt, kFastIterations);
        // Starts at 1 because the call that finishes isn't counted by the loop: 300, 600 and 900
        // rounds return false, and the fourth call does the last 100.
        int calls = 1;
        while (!slices.Advance(300)) ++calls;
        EXPECT_EQ(calls, 4) << "1000 rounds in slices of 300";
        EXPECT_TRUE(kits::stash::SlicedKeyDerivation(kPassword, plan->salt, kFastIterations).Advance(1)) << "a cached key is done at once";
        // Taken after the slices have finished. The DeriveKey call below must find their key in
        // the cache, or the comparison at the end of the block fails.
        const std::uint64_t before = kits::stash::KeyDerivationCount();
        const std::optional<kits::stash::Key> ahead = kits::stash::DeriveKey(kPassword, plan->salt, kFastIterations);
        ASSERT_TRUE(ahead);
        std::array<std::uint8_t, kits::stash::KeySize> oneShot{};
        ASSERT_TRUE(kits::stash::Pbkdf2HmacSha256(kPassword, plan->salt, kFastIterations, oneShot));
        EXPECT_EQ(ahead->bytes, oneShot) << "the same key as one derivation on the spot";

        kits::stash::Settings settings = Settings();
        // A new save has no header to read the salt from, so it must be handed over; otherwise the
        // load would choose its own and derive a second key. A stored save needs no help.
        if (!plan->stored) settings.newSalt = plan->salt;
        Container container(settings);
        EXPECT_EQ(container.Load().status, stored ? Status::Ok : Status::NotFound);
        container.SetInt("coin", 5);
        ASSERT_TRUE(container.Save().Ok());
        EXPECT_EQ(kits::stash::KeyDerivationCount(), before) << "neither the load nor the save derives again";
        EXPECT_EQ(HeaderSalt(*Stored()), plan->salt);

        kits::stash::ClearKeyCache();
        Container reread(Settings());
        ASSERT_EQ(reread.Load().status, Status::Ok) << "the stored form is the one every save has";
        EXPECT_EQ(reread.GetInt("coin"), 5);
    }
}

TEST_F(ContainerTest, NoKeyIsPlannedForWhatIsNoContainer) {
    // The first text isn't Base64 at all. The second decodes to the three bytes "ABC", too few for
    // a header. Neither gives a salt, so there is nothing to derive ahead, whereas an absent entry
    // does get a plan.
    for (const char* text : {"not base64 at all!", "QUJD"}) {
        ASSERT_TRUE(m_storage->Set(kName, text));
        EXPECT_FALSE(kits::stash::PlanKey(Settings())) << text;
    }
}

} // namespace
