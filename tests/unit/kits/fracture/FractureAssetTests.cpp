// The fracture model file: round trip, one clear error per fault, and no undefined behaviour on
// truncated or damaged bytes (run these under the sanitizer build).
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/VoronoiFracture.h"

#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <random>

namespace kits::fracture {
namespace {

// Six pieces in two touching solids: bonds inside and across solids, two anchors per solid row.
std::shared_ptr<FractureAsset> SmallAsset() {
    // Seeds become pieces in this order: the slab's four are pieces 0 to 3, the two of the block
    // standing on it at y = 1 are 4 and 5. AdjacencyMirrorsTheBonds counts on this when it tells
    // slab from block by p < 4.
    std::vector<FractureSolid> solids(2);
    solids[0].shape = ConvexPolyhedron::Box({-1, 0, -0.5}, {1, 1, 0.5});
    solids[0].seeds = {{-0.6, 0.4, 0.1}, {0.1, 0.6, -0.2}, {0.7, 0.5, 0.2}, {-0.2, 0.3, 0.3}};
    solids[0].color = 0x808080FFu;
    solids[1].shape = ConvexPolyhedron::Box({-0.5, 1, -0.5}, {0.5, 2, 0.5});
    solids[1].seeds = {{-0.2, 1.4, 0.0}, {0.3, 1.7, 0.1}};
    solids[1].density = 500.0;
    std::string fault;
    auto asset = BuildFractureAsset("Small", solids, FractureBuildSettings{}, fault);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed build goes
    // back as null and SetUp stops on it.
    EXPECT_TRUE(asset) << fault;
    return asset;
}

// Writes little-endian over four bytes that must already be there: PutU32(b, 4, 9) leaves 09 00 00
// 00 at offsets 4 to 7.
void PutU32(std::vector<std::byte>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFFu);
}

// Recomputes the header's checksum so a change gets past it to the content checks.
void Reseal(std::vector<std::byte>& bytes) {
    // The checksum sits at offset 12 and covers the payload alone. A changed magic or version
    // therefore needs no resealing, while a changed payload byte does, unless the checksum fault
    // is the one wanted.
    PutU32(bytes, 12, Crc32(std::span(bytes).subspan(FractureAsset::kHeaderSize)));
}

uint32_t GetU32(const std::vector<std::byte>& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::to_integer<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

// Byte offsets of the sections of a file as it is written now, found by walking `bytes`.
struct Layout {
    size_t counts, pieces, vertices, faces, bonds, anchors, end;
};
// `bytes` must be the undamaged output of `a`: the counts come from the asset, while the grid
// bytes, face counts and face heads that decide the variable sizes are read from the file. Take
// the offsets first and damage the bytes afterwards.
Layout LayoutOf(const FractureAsset& a, const std::vector<std::byte>& bytes) {
    // A piece record has its face count at offset 4, its grid byte at 8 and floats from 9 on. The
    // tests below use the same offsets to read or damage these fields.
    constexpr size_t kPieceSize = 57;
    Layout l{};
    l.counts = FractureAsset::kHeaderSize;
    l.pieces = l.counts + 24 + a.name.size();
    l.vertices = l.pieces + kPieceSize * a.pieces.size();
    l.faces = l.vertices;
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const bool grid = bytes[l.pieces + kPieceSize * i + 8] != std::byte{0};
        // A piece on a grid stores each coordinate in two bytes, one off it in four, so 8 vertices
        // take 48 or 96 bytes. The choice is made per piece and a file can mix both.
        l.faces += (grid ? 6 : 12) * a.pieces[i].vertexCount;
    }
    l.bonds = l.faces;
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const uint32_t faces = GetU32(bytes, l.pieces + kPieceSize * i + 4);
        // With 256 vertices the highest corner number is 255 and still fits one byte; with 257 it
        // takes two.
        const size_t cornerSize = a.pieces[i].vertexCount > 256 ? 2 : 1;
        // `l.bonds` is the cursor over the faces and ends where the bonds begin. A face is a head
        // byte, with the corner count in its low seven bits and a flag in the top one, then its
        // corners: a head of 0x85 with one-byte corners moves the cursor on by 1 + 5 = 6.
        for (uint32_t f = 0; f < faces; ++f) l.bonds += 1 + cornerSize * (std::to_integer<size_t>(bytes[l.bonds]) & 0x7F);
    }
    l.end = bytes.size();
    // Bonds vary in length, so the anchors are found from the back: they are the last section,
    // four bytes each.
    l.anchors = l.end - 4 * a.anchors.size();
    return l;
}

// Byte offsets of the sections of a version 2 file (version 1 is the same without the inner one).
struct LayoutV2 {
    size_t counts, pieces, vertices, triangles, inner, bonds, anchors, end;
};
// Records in these older versions have fixed sizes, so the model's counts are enough and no bytes
// are read. In a version 1 file the bonds start at `inner`, and the offsets after it do not apply.
LayoutV2 LayoutV2Of(const FractureAsset& a) {
    LayoutV2 l{};
    l.counts = FractureAsset::kHeaderSize;
    l.pieces = l.counts + 24 + a.name.size();
    l.vertices = l.pieces + 56 * a.pieces.size();
    l.triangles = l.vertices + 12 * a.vertices.size();
    l.inner = l.triangles + 6 * a.triangles.size();
    l.bonds = l.inner + a.triangles.size();
    l.anchors = l.bonds + 36 * a.bonds.size();
    l.end = l.anchors + 4 * a.anchors.size();
    return l;
}

class FractureAssetFile : public ::testing::Test {
protected:
    // After a fatal failure in here gtest skips the test body, so no test runs on a null asset.
    void SetUp() override {
        asset = SmallAsset();
        ASSERT_TRUE(asset);
        bytes = asset->Serialize();
        dir = rt::Paths::DataDir() / "fracture-asset-tests";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path Write(const std::string& fileName, const std::vector<std::byte>& content) {
        const auto path = dir / fileName;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return path;
    }

    std::shared_ptr<FractureAsset> asset;
    std::vector<std::byte> bytes;
    std::filesystem::path dir;
};

// Floats are compared exactly, without a tolerance: storage on the grid has to be lossless, and a
// rounded value could also change the bytes of the second Serialize below.
TEST_F(FractureAssetFile, RoundTripKeepsEveryStoredValue) {
    std::string fault;
    const auto back = FractureAsset::Parse(bytes, fault);
    ASSERT_TRUE(back) << fault;
    EXPECT_EQ(back->name, "Small");
    ASSERT_EQ(back->pieces.size(), asset->pieces.size());
    for (size_t i = 0; i < asset->pieces.size(); ++i) {
        const FracturePiece& p = asset->pieces[i];
        const FracturePiece& q = back->pieces[i];
        EXPECT_EQ(p.vertexCount, q.vertexCount);
        EXPECT_EQ(p.firstTriangle, q.firstTriangle);
        EXPECT_EQ(p.centroid, q.centroid);
        EXPECT_EQ(p.mass, q.mass);
        EXPECT_EQ(p.inertia, q.inertia);
        EXPECT_EQ(p.boundsMin, q.boundsMin);
        EXPECT_EQ(p.color, q.color);
    }
    EXPECT_EQ(back->vertices, asset->vertices);
    EXPECT_EQ(back->triangles, asset->triangles);
    EXPECT_EQ(back->innerTriangles, asset->innerTriangles);
    const auto innerCount = std::count(asset->innerTriangles.begin(), asset->innerTriangles.end(), 1);
    EXPECT_GT(innerCount, 0) << "the fixture has inner faces";
    EXPECT_LT(static_cast<size_t>(innerCount), asset->triangles.size()) << "and surface faces";
    ASSERT_EQ(back->bonds.size(), asset->bonds.size());
    for (size_t i = 0; i < asset->bonds.size(); ++i) {
        EXPECT_EQ(back->bonds[i].a, asset->bonds[i].a);
        EXPECT_EQ(back->bonds[i].b, asset->bonds[i].b);
        EXPECT_EQ(back->bonds[i].area, asset->bonds[i].area);
        EXPECT_EQ(back->bonds[i].normal, asset->bonds[i].normal);
    }
    EXPECT_EQ(back->anchors, asset->anchors);
    EXPECT_EQ(back->Serialize(), bytes) << "writing is deterministic";
    EXPECT_EQ(back->BoundsMin(), asset->BoundsMin());
    EXPECT_NEAR(back->BoundsMax().y, 2.0f, 1e-5f);
}

// A cut model's corners lie on the file's vertex grid and its triangles join into fans: each
// piece takes a grid byte, six bytes a corner and far fewer face heads than triangles. A piece
// moved off its grid is written as floats and still comes back exactly.
TEST_F(FractureAssetFile, PiecesAreStoredOnTheirGridAsFansAndOffGridOnesExactly) {
    const Layout at = LayoutOf(*asset, bytes);
    size_t faces = 0;
    for (size_t i = 0; i < asset->pieces.size(); ++i) {
        EXPECT_NE(bytes[at.pieces + 57 * i + 8], std::byte{0}) << "piece " << i << " is on its grid";
        faces += GetU32(bytes, at.pieces + 57 * i + 4);
    }
    // This holds because all the pieces are on their grids. One piece stored as floats would add
    // six bytes for each of its vertices.
    EXPECT_EQ(at.faces - at.vertices, 6 * asset->vertices.size());
    // A face of n corners is a fan of n - 2 triangles, so more than two triangles a face on
    // average means more than four corners a face.
    EXPECT_LT(2 * faces, asset->triangles.size()) << "fans of several triangles";
    // Six pieces: each bond's two piece numbers take a byte, and its centre and normal are on their grids.
    EXPECT_EQ(at.anchors - at.bonds, (1 + 1 + 1 + 4 + 6 + 6) * asset->bonds.size());

    FractureAsset moved = *asset;
    // The factor is the next float above 1, a change in the last bits that falls between grid
    // steps. Piece 0's vertices come first in the shared array, so these indices touch that piece
    // alone.
    for (uint32_t k = 0; k < moved.pieces[0].vertexCount; ++k) moved.vertices[k] *= 1.0000001f;
    ASSERT_EQ(moved.Finalize(), "");
    const std::vector<std::byte> movedBytes = moved.Serialize();
    EXPECT_EQ(movedBytes[LayoutOf(moved, movedBytes).pieces + 8], std::byte{0}) << "written as floats";
    std::string fault;
    const auto back = FractureAsset::Parse(movedBytes, fault);
    ASSERT_TRUE(back) << fault;
    EXPECT_EQ(back->vertices, moved.vertices);
    EXPECT_EQ(back->Serialize(), movedBytes);
}

TEST_F(FractureAssetFile, AdjacencyMirrorsTheBonds) {
    const FractureAsset& a = *asset;
    // The extra offset gives the last piece's range an end. Each bond is listed from both its
    // pieces, hence twice the bond count on the next line.
    EXPECT_EQ(a.AdjacencyOffsets().size(), a.pieces.size() + 1);
    EXPECT_EQ(a.AdjacentPieces().size(), 2 * a.bonds.size());
    bool crossSolid = false;
    for (uint32_t p = 0; p < a.pieces.size(); ++p) {
        const auto neighbours = a.Neighbours(p);
        const auto via = a.NeighbourBonds(p);
        for (size_t k = 0; k < neighbours.size(); ++k) {
            // Strictly rising numbers mean sorted and free of duplicates, so two pieces share at
            // most one bond.
            if (k > 0) {
                EXPECT_LT(neighbours[k - 1], neighbours[k]);
            }
            const FractureBond& bond = a.bonds[via[k]];
            EXPECT_TRUE((bond.a == p && bond.b == neighbours[k]) || (bond.b == p && bond.a == neighbours[k]));
            crossSolid = crossSolid || (p < 4 && neighbours[k] >= 4);
        }
    }
    EXPECT_TRUE(crossSolid) << "the upper block bonds to the slab";
    for (uint32_t p = 0; p < a.pieces.size(); ++p) EXPECT_EQ(a.IsAnchored(p), p < 4) << p;
}

TEST_F(FractureAssetFile, LoadsThroughResources) {
    const std::filesystem::path previous = rt::Paths::AssetsDir();
    rt::Paths::SetAssetsDir(dir);
    std::filesystem::create_directories(dir / "Resources/Models");
    // Resources looks for "Models/Small" in this file under the assets directory, so the temporary
    // directory has to mirror that tree.
    ASSERT_TRUE(asset->WriteFile(dir / "Resources/Models/Small.frac.bytes"));
    const auto loaded = rt::Resources::Load<FractureAsset>("Models/Small");
    rt::Resources::Unload("Models/Small");
    // The assets directory is global state. It is put back before the checks on `loaded`, so that
    // a failed one does not leave later tests looking in a directory TearDown removes.
    rt::Paths::SetAssetsDir(previous);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pieces.size(), asset->pieces.size());
    EXPECT_EQ(loaded->ResourcePath(), "Models/Small");
}

// The cases show the order of the checks: header and length faults are found before the checksum
// is compared, so those cases need no Reseal. The resealed ones get as far as the content checks,
// where each has to meet its own fault first.
TEST_F(FractureAssetFile, EachFaultIsOneErrorNamingFileAndFault) {
    const Layout at = LayoutOf(*asset, bytes);
    ASSERT_EQ(at.end, bytes.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        std::function<void(std::vector<std::byte>&)> damage;
        const char* fault;
    };
    // The counts section holds the number of pieces at +4, of vertices at +8 and of triangles at
    // +12. 100000 pieces would need 5,700,000 bytes of records, far more than the payload has.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = std::byte{'X'}; }, "bad magic"},
        {"version", [](auto& b) { PutU32(b, 4, 9); }, "unknown version 9"},
        {"header", [](auto& b) { b.resize(10); }, "truncated in the header"},
        {"cutname", [&](auto& b) { b.resize(at.pieces - 1); }, "truncated in the name section"},
        {"cut", [&](auto& b) { b.resize(at.vertices + 20); }, "truncated in the vertices section"},
        {"cutbonds", [&](auto& b) { b.resize(at.bonds + 3); }, "truncated in the bonds section"},
        {"cutfaces", [&](auto& b) { b.resize(at.faces + 2); }, "truncated in the faces section"},
        {"trailing", [](auto& b) { b.push_back(std::byte{0}); }, "1 unexpected bytes after the payload"},
        {"checksum", [&](auto& b) { b[at.vertices + 1] ^= std::byte{0x10}; }, "checksum mismatch"},
        {"counts", [&](auto& b) { PutU32(b, at.counts + 4, 100000); Reseal(b); }, "the pieces section runs past the end of the payload"},
        {"vertexcount", [&](auto& b) { PutU32(b, at.counts + 8, 100000); Reseal(b); }, "vertices, the counts say 100000"},
        {"trianglecount", [&](auto& b) { PutU32(b, at.counts + 12, 3); Reseal(b); }, "the faces hold more triangles than the counts say (3)"},
        {"nan", [&](auto& b) { PutU32(b, at.pieces + 9, std::bit_cast<uint32_t>(nan)); Reseal(b); }, "piece 0: holds a number that is not finite"},
        {"grid", [&](auto& b) { b[at.pieces + 8] = std::byte{250}; Reseal(b); }, "piece 0: vertex grid 250 is out of range"},
        {"coarse", [&](auto& b) {
             // Each coordinate of piece 0 becomes the two-byte value 1. A finer grid would hold
             // such a piece as well, so the stored one breaks the rule. The loop relies on piece 0
             // being stored on its grid.
             for (size_t k = 0; k < 3 * asset->pieces[0].vertexCount; ++k) {
                 b[at.vertices + 2 * k] = std::byte{1};
                 b[at.vertices + 2 * k + 1] = std::byte{0};
             }
             Reseal(b);
         }, "piece 0: vertex grid is not the finest that holds the piece"},
        {"split fan", [&](auto& b) {
             // Face 1 made to go on where face 0 stops, with face 0's flag: one fan written as two.
             const size_t second = at.faces + 1 + (std::to_integer<size_t>(b[at.faces]) & 0x7F);
             const size_t corners = std::to_integer<size_t>(b[at.faces]) & 0x7F;
             b[second] = (b[second] & std::byte{0x7F}) | (b[at.faces] & std::byte{0x80});
             // A fan turns about its first corner, so face 1 gets face 0's first corner and then
             // its last: (a, b, c, d) followed by (a, d, ...) is really one fan. The offsets count
             // on one-byte corners.
             b[second + 1] = b[at.faces + 1];
             b[second + 2] = b[at.faces + corners];
             Reseal(b);
         }, "piece 0: face 1 continues the face before it"},
        {"index", [&](auto& b) { b[at.faces + 1] = std::byte{0xFF}; Reseal(b); }, "uses vertex 255"},
        {"corners", [&](auto& b) { b[at.faces] = std::byte{0x82}; Reseal(b); }, "piece 0: face 0 has 2 corners"},
        {"bond", [&](auto& b) { b[at.bonds + 1] = std::byte{0x7F}; Reseal(b); }, "bond 0: joins pieces"},
        {"overlong", [&](auto& b) { b[at.bonds] = std::byte{0x80}; b[at.bonds + 1] = std::byte{0}; Reseal(b); }, "bond 0: holds a number not in its shortest form"},
        {"bondgrids", [&](auto& b) { b[at.bonds + 2] = std::byte{4}; Reseal(b); }, "bond 0: is not stored in the form the writer uses"},
        {"anchor", [&](auto& b) { PutU32(b, at.anchors, 1u << 30); Reseal(b); }, "anchor 0 names piece 1073741824"},
        {"newer", [](auto& b) { PutU32(b, 4, 4); }, "unknown version 4 (this build reads versions 1 to 3)"},
        {"older", [](auto& b) { PutU32(b, 4, 0); }, "unknown version 0"},
        {"mass", [&](auto& b) { PutU32(b, at.pieces + 25, std::bit_cast<uint32_t>(-1.0f)); Reseal(b); }, "piece 0: mass is not positive"},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> damaged = bytes;
        c.damage(damaged);
        const std::string fileName = std::string("Broken_") + c.label + ".frac.bytes";
        const auto path = Write(fileName, damaged);
        // A new capture for each case starts the error count at zero.
        rt::LogCapture log;
        EXPECT_FALSE(FractureAsset::LoadFile(path)) << c.label;
        ASSERT_EQ(log.Count(rt::LogLevel::Error), 1) << c.label;
        const std::string& text = log.Entries()[0].text;
        EXPECT_NE(text.find("[FractureAsset]"), std::string::npos) << text;
        EXPECT_NE(text.find(fileName), std::string::npos) << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << c.label << ": " << text;
    }
}

// The fixture is the small model as version 1 wrote it: the sections of today's file without the
// inner one.
TEST_F(FractureAssetFile, VersionOneFilesLoadWithEveryTriangleOnTheSurface) {
    const std::filesystem::path file = std::filesystem::path(WRECKONING_TEST_DATA) / "fracture" / "Small-v1.frac.bytes";
    std::string text;
    ASSERT_TRUE(rt::ReadFileText(file, text)) << file;
    std::vector<std::byte> old(text.size());
    std::memcpy(old.data(), text.data(), text.size());
    ASSERT_EQ(old[4], std::byte{1});
    rt::LogCapture log;
    const auto back = FractureAsset::LoadFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);
    EXPECT_EQ(back->name, "Small");
    EXPECT_EQ(back->pieces.size(), 6u);
    EXPECT_EQ(back->anchors, (std::vector<uint32_t>{0, 1, 2, 3}));
    // Version 1 does not store which triangles are inner, so the loader fills in one 0 a triangle
    // rather than leaving the array short.
    EXPECT_EQ(back->innerTriangles, std::vector<uint8_t>(back->triangles.size(), 0));

    // Written again it is a file of today's version holding the same model.
    const std::vector<std::byte> again = back->Serialize();
    ASSERT_EQ(again[4], std::byte{FractureAsset::kVersion});
    std::string fault;
    const auto reread = FractureAsset::Parse(again, fault);
    ASSERT_TRUE(reread) << fault;
    // The old file's vertices and triangles have now been through the grid and fan encoding; exact
    // equality shows that it moves no corner and reorders no triangle.
    EXPECT_EQ(reread->vertices, back->vertices);
    EXPECT_EQ(reread->triangles, back->triangles);
    EXPECT_EQ(reread->innerTriangles, back->innerTriangles);
    EXPECT_EQ(reread->Serialize(), again);

    // Cut short, it is refused like any other file.
    const LayoutV2 at = LayoutV2Of(*back);
    // Without an inner section the first bond of a version 1 file starts at at.inner, and three
    // more bytes end inside that 36-byte record, so the fault has to name the bonds.
    old.resize(at.inner + 3);
    EXPECT_FALSE(FractureAsset::Parse(old, fault));
    EXPECT_NE(fault.find("truncated in the bonds section"), std::string::npos) << fault;
}

// Version 2 is version 1 with an inner flag per triangle before the bonds: made here from the
// version 1 fixture, it loads with its flags, and a flag other than 0 or 1 is refused.
TEST_F(FractureAssetFile, VersionTwoFilesLoadWithTheirInnerFlags) {
    const std::filesystem::path file = std::filesystem::path(WRECKONING_TEST_DATA) / "fracture" / "Small-v1.frac.bytes";
    std::string text;
    ASSERT_TRUE(rt::ReadFileText(file, text)) << file;
    std::vector<std::byte> v1(text.size());
    std::memcpy(v1.data(), text.data(), text.size());
    const auto model = FractureAsset::LoadFile(file);
    ASSERT_TRUE(model);
    const LayoutV2 at = LayoutV2Of(*model);
    const auto versionTwo = [&](uint8_t firstFlag, uint8_t lastFlag) {
        std::vector<std::byte> v2 = v1;
        std::vector<std::byte> flags(model->triangles.size(), std::byte{0});
        flags.front() = std::byte{firstFlag};
        flags.back() = std::byte{lastFlag};
        // The flags go in before the checksum is taken, because they are payload and it covers
        // them. The size at offset 8 also has to grow with them; it leaves out the header.
        v2.insert(v2.begin() + static_cast<std::ptrdiff_t>(at.inner), flags.begin(), flags.end());
        PutU32(v2, 4, 2);
        PutU32(v2, 8, static_cast<uint32_t>(v2.size() - FractureAsset::kHeaderSize));
        Reseal(v2);
        return v2;
    };
    std::string fault;
    const auto loaded = FractureAsset::Parse(versionTwo(1, 0), fault);
    ASSERT_TRUE(loaded) << fault;
    EXPECT_EQ(loaded->innerTriangles.front(), 1);
    EXPECT_EQ(std::count(loaded->innerTriangles.begin(), loaded->innerTriangles.end(), 1), 1);
    struct Case {
        uint8_t first, last;
        const char* fault;
    };
    const Case cases[] = {{2, 0, "piece 0: triangle 0 has inner flag 2"}, {0, 0xFF, "has inner flag 255"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(FractureAsset::Parse(versionTwo(c.first, c.last), fault)) << c.fault;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

TEST_F(FractureAssetFile, MissingFileIsOneError) {
    rt::LogCapture log;
    EXPECT_FALSE(FractureAsset::LoadFile(dir / "Nowhere.frac.bytes"));
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "Nowhere.frac.bytes: cannot read"), 1);
}

TEST_F(FractureAssetFile, EveryTruncationIsRejected) {
    // Runs from the empty file to one byte short of the whole. The word "truncated" is required at
    // each length, so a short file must be noticed before its checksum is compared.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::string fault;
        EXPECT_FALSE(FractureAsset::Parse(std::span(bytes).first(length), fault)) << length;
        EXPECT_NE(fault.find("truncated"), std::string::npos) << length << ": " << fault;
    }
}

TEST_F(FractureAssetFile, EveryBitFlipIsRejected) {
    // CRC-32 catches any single flipped payload bit; flips in the header must be caught through
    // its fields. The telling ones are in the version: 3 with its lowest bit flipped is 2, a
    // readable version with a matching checksum, so reading by the old layout has to end in a
    // fault.
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        std::vector<std::byte> damaged = bytes;
        damaged[bit / 8] ^= static_cast<std::byte>(1u << (bit % 8));
        std::string fault;
        EXPECT_FALSE(FractureAsset::Parse(damaged, fault)) << bit;
        EXPECT_FALSE(fault.empty());
    }
}

// Damage that gets past the checksum reaches the content checks: each result is either a sound
// asset or a named fault.
TEST_F(FractureAssetFile, ResealedRandomDamageGivesAssetOrFault) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(1234);
    int rejected = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::byte> damaged = bytes;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Only payload bytes are drawn, as a broken header would be refused before the content
            // is looked at. A byte may be overwritten with its own value, so a round can also
            // leave the file intact.
            const size_t at = FractureAsset::kHeaderSize + rng() % (damaged.size() - FractureAsset::kHeaderSize);
            damaged[at] = static_cast<std::byte>(rng() & 0xFFu);
        }
        Reseal(damaged);
        std::string fault;
        const auto parsed = FractureAsset::Parse(damaged, fault);
        // Exactly one of the two must hold: null comes with a fault text, an asset with none.
        EXPECT_NE(parsed == nullptr, fault.empty());
        if (parsed) {
            EXPECT_TRUE(parsed->IsFinalized());
        } else {
            ++rejected;
        }
    }
    EXPECT_GT(rejected, 0);
}

} // namespace
} // namespace kits::fracture
