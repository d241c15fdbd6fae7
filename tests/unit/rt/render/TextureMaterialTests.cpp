/*
 * Checks PNG decoding, textures and materials, both directly and through the resource loader. The
 * direct tests use a 2 x 2 picture, altered copies of it, or objects made in code.
 * ResourceFolderTest gives a test its own scratch assets folder, where Write and CopyFixture place
 * files that Resources::Load then finds by a path without the extension. The assets folder and the
 * loaded resources are shared by the whole process, so the fixture unloads on the way in and out
 * and puts the old folder back.
 */
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/render/Image.h"
#include "rt/render/Material.h"
#include "rt/render/Texture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::filesystem::path kFixture = std::filesystem::path(WRECKONING_TEST_DATA) / "golden" / "texture-2x2.png";

// Resources rooted in a scratch folder for the test's files.
class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = rt::Paths::AssetsDir();
        // The test's name is part of the folder name, so tests in this fixture do not see one
        // another's files.
        m_root = rt::Paths::DataDir() / ("render-assets-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_root / "Resources");
        rt::Paths::SetAssetsDir(m_root);
        // Follows the folder switch, so that something loaded earlier under the same resource path
        // is not handed back in place of this test's file.
        rt::Resources::UnloadAll();
    }
    void TearDown() override {
        // Loaded resources go first, then the folder setting, and the files last, so the setting
        // does not point at a deleted folder.
        rt::Resources::UnloadAll();
        rt::Paths::SetAssetsDir(m_saved);
        std::filesystem::remove_all(m_root);
    }
    // Takes the path with its extension, while loading leaves it off: a file written as
    // Materials/Floor.mat is loaded as Materials/Floor. Missing parent folders are created.
    void Write(const std::string& resource, const std::string& text) {
        const auto file = m_root / "Resources" / resource;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text can be loaded
        // right after the call.
        std::ofstream(file, std::ios::binary) << text;
    }
    void CopyFixture(const std::string& resource) {
        const auto file = m_root / "Resources" / resource;
        std::filesystem::create_directories(file.parent_path());
        // Without the overwrite option, copy_file throws when a file left by an interrupted run is
        // in the way.
        std::filesystem::copy_file(kFixture, file, std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path m_saved;
    std::filesystem::path m_root;
};

TEST(TextureFromPng, PixelsCountFromTheBottomLeft) {
    auto t = rt::Texture::LoadPng(kFixture);
    ASSERT_TRUE(t);
    // A wrong size ends the test before pixels are read at positions that may not exist.
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 2);
    // The file's top row is red, green; its bottom row blue, white at half alpha.
    EXPECT_EQ(t->GetPixel(0, 1), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(t->GetPixel(1, 1), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(t->GetPixel(0, 0), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(t->GetPixel(1, 0), glm::u8vec4(255, 255, 255, 128));
}

// Other formats, and PNG headers that claim more pixels than a texture may hold, are refused
// before anything is decoded. The first case came from fuzzing: 38 bytes of text the image
// library read as an 11824 x 8315 picture, which took seconds and over a gigabyte to refuse.
TEST(TextureFromPng, RefusesOtherFormatsAndOversizedImagesBeforeDecoding) {
    std::string png;
    ASSERT_TRUE(rt::ReadFileText(kFixture, png));
    // Returns a copy of the picture with a false size in its header: a width of 20000 is 0x4E20
    // and is written as 00 00 4E 20. The header's checksum is not updated, so the size has to be
    // reported ahead of any checksum mismatch.
    const auto withSize = [&](uint32_t width, uint32_t height) {
        std::string bytes = png; // IHDR width and height, big-endian, at bytes 16 and 20
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    // The first two inputs contain zero bytes, so their lengths are given; otherwise the strings
    // would end at the first zero. The limit applies to each side, not the area: 20000 x 2 is only
    // 40,000 pixels and is still refused.
    const Case cases[] = {
        {"text read as a picture", std::string("c\0\n\t \"oln\":[ 0.{  \"\xff\xff\xff\xff\xff" "8 ;0e452, 0e}\xf9", 38), "not a PNG file"},
        {"bitmap", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30), "not a PNG file"},
        {"cut signature", png.substr(0, 5), "not a PNG file"},
        {"too wide", withSize(20000, 2), "20000 x 2 pixels, more than 8192 on a side"},
        {"too tall", withSize(2, 9000), "2 x 9000 pixels, more than 8192 on a side"},
    };
    for (const Case& c : cases) {
        // New for each case, so neither a picture nor a message can carry over from the one
        // before.
        rt::Image image;
        std::string fault;
        EXPECT_FALSE(rt::DecodePng({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()}, image, fault)) << c.name;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
        // A refused file must leave the output image empty, not half filled.
        EXPECT_TRUE(image.empty()) << c.name;
    }
    rt::Image image;
    std::string fault;
    // The unaltered picture decodes, so the two size refusals are due to the changed header.
    EXPECT_TRUE(rt::DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()}, image, fault)) << fault;
}

TEST(TextureFromPng, ChangesReachDrawingThroughApply) {
    auto t = rt::Texture::Create(2, 2, {0, 0, 0, 255});
    const uint32_t version = t->Version();
    t->SetPixel(1, 0, {9, 8, 7, 6});
    t->SetPixel(5, 5, {1, 1, 1, 1}); // outside: ignored
    // Setting pixels alone leaves the version as it was; Apply raises it, which is how a change is
    // announced.
    EXPECT_EQ(t->Version(), version);
    t->Apply();
    EXPECT_GT(t->Version(), version);
    EXPECT_EQ(t->GetPixel(1, 0), glm::u8vec4(9, 8, 7, 6));
}

TEST_F(ResourceFolderTest, TexturesLoadByResourcePathAndBrokenFilesAreLogged) {
    CopyFixture("Textures/Tiles.png");
    Write("Textures/Broken.png", "not a png at all");
    auto t = rt::Resources::Load<rt::Texture>("Textures/Tiles");
    ASSERT_TRUE(t);
    // The second load returns the same object rather than decoding the file again.
    EXPECT_EQ(t, rt::Resources::Load<rt::Texture>("Textures/Tiles"));
    rt::LogCapture log;
    EXPECT_EQ(rt::Resources::Load<rt::Texture>("Textures/Broken"), nullptr);
    // Counted before the missing path is tried, so this covers the broken file alone.
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Texture]"), 1);
    EXPECT_EQ(rt::Resources::Load<rt::Texture>("Textures/Missing"), nullptr);
}

TEST_F(ResourceFolderTest, MaterialsLoadFromMatFilesWithTheirTexture) {
    CopyFixture("Textures/Tiles.png");
    Write("Materials/Tiles.mat", R"({"shader": "glow", "color": [1, 0.5, 0.25], "texture": "Textures/Tiles",
                                     "textureScale": [4, 2], "emission": [2, 0, 0], "blend": "transparent", "cull": "off"})");
    auto m = rt::Resources::Load<rt::Material>("Materials/Tiles");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader, rt::MaterialShader::Glow);
    // The file gives three numbers, so alpha is filled in as 1.
    EXPECT_EQ(m->color, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    // Pointer equality holds because the material's texture and this load share one cached object.
    EXPECT_EQ(m->texture, rt::Resources::Load<rt::Texture>("Textures/Tiles"));
    EXPECT_EQ(m->textureScale, glm::vec2(4.0f, 2.0f));
    EXPECT_EQ(m->emission, glm::vec3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(m->IsTransparent());
    EXPECT_EQ(m->cull, rt::CullMode::Off);
    // Written after the first material was loaded: files are looked up when asked for, not listed
    // in advance.
    Write("Materials/Floor.mat", R"({"shader": "vertexLit"})");
    auto floor = rt::Resources::Load<rt::Material>("Materials/Floor");
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->shader, rt::MaterialShader::VertexLit);
}

TEST_F(ResourceFolderTest, MaterialFaultsNameTheFileAndTheFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // One fault per text. The order cases cover a wrong type, a value below the range and a
    // fraction, and all three must give the same message.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {R"({"shader": "toon"})", "\"shader\" must be"},
        {R"({"colour": [1, 1, 1]})", "unknown key \"colour\""},
        {R"({"color": [1]})", "\"color\" must be"},
        {R"({"order": "last"})", "\"order\" must be a whole number from 0 to 10"},
        {R"({"order": -1})", "\"order\" must be a whole number from 0 to 10"},
        {R"({"order": 1.5})", "\"order\" must be a whole number from 0 to 10"},
        {R"({"texture": "Textures/Nowhere"})", "no texture at 'Textures/Nowhere'"},
        {R"({"color": [1e999, 1, 1, 1]})", "not valid JSON: number overflow"}, // out of a double's range
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbered from Bad0 to Bad9, so each case loads from its own path and a remembered result
        // cannot answer for another text.
        const std::string name = "Materials/Bad" + std::to_string(n++);
        Write(name + ".mat", c.text);
        rt::LogCapture log;
        EXPECT_EQ(rt::Resources::Load<rt::Material>(name), nullptr) << c.text;
        // The fault has to follow the file name directly, as in "Materials/Bad0.mat: not valid
        // JSON".
        EXPECT_EQ(log.Count(rt::LogLevel::Error, name + ".mat: " + c.fault), 1) << c.text;
    }
}

TEST(MaterialProperties, TextureOffsetByNameAndCloneIsPrivate) {
    auto m = rt::Material::Create(rt::MaterialShader::Unlit, {1, 0, 0, 1});
    EXPECT_TRUE(m->SetTextureOffset("_MainTex", {0.5f, 0.25f}));
    // A name the material does not know is refused with false, and the check below shows that the
    // offset set before it is untouched.
    EXPECT_FALSE(m->SetTextureOffset("_BumpMap", {1.0f, 1.0f}));
    EXPECT_EQ(m->textureOffset, glm::vec2(0.5f, 0.25f));
    // The clone starts with the same values but has its own id, and recolouring it must not reach
    // the original.
    auto copy = m->Clone();
    copy->color = {0, 1, 0, 1};
    EXPECT_EQ(m->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(copy->textureOffset, m->textureOffset);
    EXPECT_NE(copy->Id(), m->Id());
}

} // namespace
