/*
 * Follows sound from the bytes of a WAVE file to the voices it starts. Files assembled in memory
 * go through the clip parser, which must give exact samples or one logged error. Clips loaded from
 * the test data are then played through an audio source into a null device, whose record shows
 * what was started, how loud, and what still sounds after a number of frames. The assets folder,
 * the device and the play count are reached through static calls, so the fixture sets the folder
 * and device before it loads a clip, and a test that changes the folder without the fixture
 * restores it itself.
 */
#include "RuntimeFixture.h"

#include "rt/app/StateReport.h"
#include "rt/audio/Audio.h"
#include "rt/audio/AudioClip.h"
#include "rt/audio/AudioMixer.h"
#include "rt/audio/AudioSource.h"
#include "rt/audio/NullAudioDevice.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace testing_rt;

namespace {

// A WAVE file in memory, chunk by chunk.
struct WavBuilder {
    // Holds what follows the "WAVE" tag, so offsets into it start at the first chunk's tag, 12
    // bytes earlier than in the finished file.
    std::string chunks;
    // The tag must have at least four characters, as exactly four are read. The size field gives
    // the body's length without the padding: a body of "odd" is recorded as 3 but takes 4 bytes,
    // which keeps the next chunk on an even offset.
    void Chunk(const char* tag, const std::string& body) {
        chunks += std::string(tag, 4);
        U32(chunks, static_cast<uint32_t>(body.size()));
        chunks += body;
        if (body.size() % 2) chunks += '\0';
    }
    // The byte rate and block size are worked out from the other fields, so they agree with each
    // other: 8-bit stereo at 8000 gives 16000 and 2. A test that wants them to disagree patches
    // the finished bytes. `extraBytes` adds zeros after the 16 standard bytes, for longer formats
    // to fill in.
    void Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, int extraBytes = 0) {
        std::string f;
        U16(f, format);
        U16(f, channels);
        U32(f, rate);
        U32(f, rate * channels * bits / 8);
        U16(f, static_cast<uint16_t>(channels * bits / 8));
        U16(f, bits);
        f += std::string(static_cast<size_t>(extraBytes), '\0');
        Chunk("fmt ", f);
    }
    std::string File() const {
        std::string out = "RIFF";
        // The RIFF size counts the four bytes of "WAVE" and the chunks, but not the tag and size
        // field before them.
        U32(out, static_cast<uint32_t>(chunks.size() + 4));
        return out + "WAVE" + chunks;
    }
    // Both writers shift the low byte out first, so the file is little-endian whatever the host's
    // byte order.
    static void U16(std::string& s, uint16_t v) { s += static_cast<char>(v & 0xff), s += static_cast<char>(v >> 8); }
    static void U32(std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    }
};

std::string Samples16(std::initializer_list<int16_t> values) {
    std::string s;
    for (int16_t v : values) WavBuilder::U16(s, static_cast<uint16_t>(v));
    return s;
}

TEST(WavParse, AcceptsPcm8And16MonoAndStereo) {
    WavBuilder mono16;
    mono16.Chunk("LIST", "odd");  // an odd-sized chunk before the format, padded
    mono16.Fmt(1, 1, 22050, 16);
    mono16.Chunk("data", Samples16({0, 1000, -32768, 32767}));
    auto a = rt::AudioClip::FromWav(mono16.File(), "Sounds/mono16.wav");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->frequency(), 22050);
    EXPECT_EQ(a->channels(), 1);
    EXPECT_EQ(a->samples(), std::vector<int16_t>({0, 1000, -32768, 32767}));
    EXPECT_EQ(a->name(), "mono16");

    WavBuilder stereo8;
    stereo8.Fmt(1, 2, 8000, 8);
    // The length is given because the second byte is zero and would otherwise end the string
    // there.
    stereo8.Chunk("data", std::string("\x80\x00\xff\x40\x80", 5)); // two frames and a stray byte
    auto b = rt::AudioClip::FromWav(stereo8.File(), "stereo8.wav");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->frames(), 2u);
    // 8-bit samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 0x00 gives
    // -32768, 0xff gives 127 * 256 = 32512, and 0x40 gives -64 * 256 = -16384.
    EXPECT_EQ(b->samples(), std::vector<int16_t>({0, -32768, 32512, -16384}));

    WavBuilder extensible;
    extensible.Fmt(0xFFFE, 1, 44100, 16, 24);
    // The 8 skips the chunk's tag and size, and the 16 the standard fields. The extension is 2
    // bytes of size and 22 of content, in which the sub-format follows 6 bytes of other fields, at
    // 24.
    extensible.chunks[8 + 16] = 22;     // cbSize
    extensible.chunks[8 + 24] = 1;      // the sub-format GUID starts with the PCM tag
    extensible.Chunk("data", Samples16({5}));
    EXPECT_TRUE(rt::AudioClip::FromWav(extensible.File(), "ext.wav"));
}

TEST(WavParse, RejectsBadFilesWithOneErrorNamingTheFile) {
    auto withFmt = [](uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
        WavBuilder w;
        w.Fmt(format, channels, rate, bits);
        w.Chunk("data", data);
        return w.File();
    };
    WavBuilder dataFirst;
    dataFirst.Chunk("data", Samples16({1, 2}));
    dataFirst.Fmt(1, 1, 8000, 16);
    WavBuilder noData;
    noData.Fmt(1, 1, 8000, 16);
    const std::string good = withFmt(1, 1, 8000, 16, Samples16({1, 2, 3, 4}));
    std::string badBlock = good;
    // The format body starts at 12 + 8 = 20 and the block size is 12 bytes into it. One 16-bit
    // mono frame is 2 bytes, so 4 contradicts the other fields.
    badBlock[32] = 4; // block align of a 16-bit mono file set to 4

    struct Case {
        const char* what;
        // A std::string rather than a C string, since the files contain zero bytes.
        std::string bytes;
        const char* fault;
    };
    // The good file is 52 bytes, with its data from 44 on. Dropping 3 leaves 5 of the 8 data
    // bytes, while keeping 40 ends the file right after the "data" tag, before its size.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE"},
        {"not RIFF", "RIFX" + good.substr(4), "not a RIFF WAVE"},
        {"truncated data", good.substr(0, good.size() - 3), "truncated"},
        {"truncated header", good.substr(0, 40), "truncated"},
        {"float samples", withFmt(3, 1, 8000, 32, std::string(8, '\0')), "unsupported encoding 3"},
        {"24-bit", withFmt(1, 1, 8000, 24, std::string(6, '\0')), "24 bits"},
        {"three channels", withFmt(1, 3, 8000, 16, std::string(12, '\0')), "channel count 3"},
        {"rate zero", withFmt(1, 1, 0, 16, Samples16({1})), "sample rate 0"},
        {"no samples", withFmt(1, 1, 8000, 16, ""), "no samples"},
        {"data before fmt", dataFirst.File(), "before the fmt"},
        {"no data", noData.File(), "no data chunk"},
        {"block size", badBlock, "block size"},
    };
    for (const Case& c : cases) {
        rt::LogCapture log;
        EXPECT_EQ(rt::AudioClip::FromWav(c.bytes, "Sounds/Bad.wav"), nullptr) << c.what;
        // Must hold before the message below may read the first entry.
        ASSERT_EQ(log.Count(rt::LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains("[AudioClip] Sounds/Bad.wav: ")) << c.what;
        EXPECT_TRUE(log.Contains(c.fault)) << c.what << ": " << log.Entries()[0].text;
    }
}

class AudioTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Comes before the load below, which looks for the clip in this folder.
        rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/audio");
        recorder = &rt::Audio::UseNullDevice();
        click = rt::Resources::Load<rt::AudioClip>("Sounds/Click");
        ASSERT_TRUE(click);
        source = rt::GameObject::Create("Speaker")->AddComponent<rt::AudioSource>();
    }
    // Refers to the device installed in SetUp. A test that installs another must read the
    // reference it gets back instead.
    rt::NullAudioDevice* recorder = nullptr;
    std::shared_ptr<rt::AudioClip> click;
    rt::AudioSource* source = nullptr;
};

TEST_F(AudioTest, ClipsLoadThroughResourcesWithTheirMix) {
    EXPECT_EQ(click->frequency(), 8000);
    EXPECT_FLOAT_EQ(click->length(), 0.25f);
    // A clip loaded as a resource keeps its whole resource path as its name, where one parsed
    // directly is named after the file alone.
    EXPECT_EQ(click->name(), "Sounds/Click");
    EXPECT_FLOAT_EQ(click->mix().volume, 1.0f) << "a clip the mixing table does not name";
    EXPECT_EQ(click->mix().voices, rt::ClipMix::kDefaultVoices);
    auto shot = rt::Resources::Load<rt::AudioClip>("Sounds/Shot");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->channels(), 2);
    EXPECT_FLOAT_EQ(shot->mix().volume, 0.5f) << "the mixing table's row";
    EXPECT_EQ(shot->mix().voices, 2);
}

// A damaged sound is reported once, naming the file, and is silent wherever it is played; the
// run goes on.
TEST_F(AudioTest, ADamagedSoundIsReportedOnceAndPlaysSilently) {
    rt::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        auto broken = rt::Resources::Load<rt::AudioClip>("Sounds/Truncated");
        ASSERT_TRUE(broken) << "whatever names it still loads";
        EXPECT_TRUE(broken->damaged());
        EXPECT_EQ(broken->frames(), 0u);
        source->PlayOneShot(broken);
    }
    EXPECT_EQ(log.Entries().size(), 1u) << "one line, however often it is loaded and played";
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Truncated.wav: truncated"), 1);
    rt::AudioMixer mixer(8000, 1);
    mixer.Play(rt::Resources::Load<rt::AudioClip>("Sounds/Truncated"), 1.0f, true);
    // Filled with ones so that a mixer that leaves the buffer untouched fails. The output is mono,
    // so its size is also the frame count.
    std::vector<float> out(64, 1.0f);
    mixer.Mix(out.data(), out.size());
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f) << "even looping it is silence";
}

TEST(MixingTable, ABadTableIsReportedOnceAndTheDefaultsHold) {
    rt::App::Shutdown();
    const std::filesystem::path saved = rt::Paths::AssetsDir();
    rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/audio-badmix");
    rt::LogCapture log;
    auto shot = rt::Resources::Load<rt::AudioClip>("Sounds/Shot");
    ASSERT_TRUE(shot);
    EXPECT_FLOAT_EQ(shot->mix().volume, 1.0f);
    // Unloading makes the next load start over, so the single log entry shows that a second load
    // does not report the table again.
    rt::Resources::Unload("Sounds/Shot");
    EXPECT_TRUE(rt::Resources::Load<rt::AudioClip>("Sounds/Shot"));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Mixing.json: clip 'Sounds/Shot' volume 2.5 is not a number from 0 to 1"), 1)
        << log.Entries()[0].text;
    rt::App::Shutdown();
    rt::Paths::SetAssetsDir(saved);
}

TEST_F(AudioTest, OneShotsOverlapAndAreRecordedWithTheirVolume) {
    source->SetVolume(0.5f);
    source->PlayOneShot(click);
    Frames(6); // 0.1 s
    source->PlayOneShot(click.get(), 0.5f);
    EXPECT_EQ(recorder->ActiveVoices(), 2u) << "the second does not cut the first";
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(recorder->PlayCount(), 2u);
    EXPECT_EQ(recorder->Plays()[0].clip, "Sounds/Click");
    EXPECT_FLOAT_EQ(recorder->Plays()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(recorder->Plays()[1].volume, 0.25f);
    EXPECT_EQ(rt::StateReport::Build()["sound"], nlohmann::ordered_json({{"played", 2}}));
    // A frame is 1/60 s, so the 0.25 s clip lasts 15 frames. By now the first play has had 16 and
    // the second 10; another 10 frames end the second too.
    Frames(10);
    EXPECT_EQ(recorder->ActiveVoices(), 1u) << "the first ended after its 0.25 s";
    Frames(10);
    EXPECT_FALSE(source->isPlaying());
}

// A headless run plays sounds for hours: the record keeps the latest plays, not every one.
TEST_F(AudioTest, TheRecordOfALongRunKeepsOnlyTheLatestPlays) {
    const size_t plays = 2 * rt::NullAudioDevice::kMaxRecords + 7;
    // Each play gets its own volume, so the last entry can be recognised as the latest play.
    for (size_t i = 0; i < plays; ++i) source->PlayOneShot(click, static_cast<float>(i) / static_cast<float>(plays));
    EXPECT_EQ(recorder->PlayCount(), plays);
    ASSERT_LE(recorder->Plays().size(), rt::NullAudioDevice::kMaxRecords);
    // Bounds the memory held as well as the entries in use.
    EXPECT_LE(recorder->Plays().capacity(), rt::NullAudioDevice::kMaxRecords);
    // Half the limit is enough, which leaves room for old plays to be dropped many at a time.
    EXPECT_GE(recorder->Plays().size(), rt::NullAudioDevice::kMaxRecords / 2);
    EXPECT_FLOAT_EQ(recorder->Plays().back().volume, static_cast<float>(plays - 1) / static_cast<float>(plays)) << "the latest play is held";
    EXPECT_EQ(rt::Audio::PlayedCount(), plays);
}

TEST_F(AudioTest, PlayRestartsTheClipAndStopOrDisableEndsEverything) {
    source->SetClip(click);
    source->SetLoop(true);
    source->Play();
    source->Play();
    source->PlayOneShot(click);
    // The second Play takes the place of the first, leaving one looping voice beside the one-shot.
    EXPECT_EQ(recorder->ActiveVoices(), 2u);
    Frames(60);
    EXPECT_TRUE(source->isPlaying()) << "a looping clip plays on";
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_EQ(recorder->ActiveVoices(), 0u);
    // Counts starts, not voices: three plays of the clip, the replaced one included, and one
    // one-shot.
    EXPECT_EQ(rt::Audio::PlayedCount(), 4u);
}

TEST_F(AudioTest, MutedDisabledOrClipLessSourcesPlayNothingAudible) {
    rt::LogCapture log;
    source->Play();
    // The typed null picks the shared_ptr form of the call, not the raw pointer form.
    source->PlayOneShot(std::shared_ptr<rt::AudioClip>());
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[AudioSource]"), 2);
    source->SetMute(true);
    source->PlayOneShot(click, 2.0f);
    ASSERT_EQ(recorder->PlayCount(), 1u);
    // Muting does not skip the play: it is still recorded, at volume 0 even with a scale of 2. A
    // disabled source, below, records nothing.
    EXPECT_FLOAT_EQ(recorder->Plays()[0].volume, 0.0f);
    source->SetEnabled(false);
    source->PlayOneShot(click);
    EXPECT_EQ(recorder->PlayCount(), 1u);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "disabled audio source of 'Speaker'"), 1);
}

// An output replaced mid-run (it went away, another opened): the voices a source started on the old
// one are gone, and stopping them leaves the new output's voices alone.
TEST_F(AudioTest, ASourceNeverStopsAVoiceOfTheNextDevice) {
    source->PlayOneShot(click);
    source->SetClip(click);
    source->Play();
    rt::NullAudioDevice& next = rt::Audio::UseNullDevice();
    // Two voices here match the two started on the old device, so if ids were numbered alike on
    // both, a stale id held by the source would hit one of these.
    const rt::VoiceId a = rt::Audio::Play(click, 1.0f);
    const rt::VoiceId b = rt::Audio::Play(click, 1.0f);
    source->Stop();
    EXPECT_TRUE(next.IsPlaying(a));
    EXPECT_TRUE(next.IsPlaying(b));
}

TEST_F(AudioTest, ShutdownStartsTheCountAgain) {
    source->PlayOneShot(click);
    rt::App::Shutdown();
    EXPECT_EQ(rt::Audio::PlayedCount(), 0u);
    // Reads the recorder after the shutdown, so this relies on the null device outliving it with
    // its record emptied.
    EXPECT_EQ(recorder->PlayCount(), 0u);
}

} // namespace
