#include "Levels.h"

#include <cmath>
#include <cstdio>

// Every model stands on y = 0, centred on x = 0, its front towards -Z (the player). Solids that
// are meant to bond share a face exactly: the coordinates below are chosen so touching faces lie
// in one plane.

namespace prefracture {
namespace {

using glm::dvec2;
using glm::dvec3;
namespace m = materials;

Structure Wall() {
    Structure s;
    s.Box({-2.5, 0.0, -0.3}, {2.5, 3.0, 0.3}, m::kBrick);
    s.Box({-2.6, 3.0, -0.4}, {2.6, 3.25, 0.4}, m::kStone); // coping
    return s;
}

Structure Tower() {
    Structure s;
    // The first stage stands on four corner piers with open passages between them.
    const double pier = 0.82;
    for (double x : {-1.5, 1.5 - pier}) {
        for (double z : {-1.5, 1.5 - pier}) s.Box({x, 0.0, z}, {x + pier, 2.0, z + pier}, m::kStone);
    }
    s.Box({-1.25, 2.0, -1.25}, {1.25, 4.0, 1.25}, m::kStone);
    s.Box({-1.0, 4.0, -1.0}, {1.0, 5.5, 1.0}, m::kDarkStone);
    for (double x : {-1.0, 0.5}) {
        for (double z : {-1.0, 0.5}) s.Box({x, 5.5, z}, {x + 0.5, 6.0, z + 0.5}, m::kDarkStone); // merlons
    }
    return s;
}

Structure Colonnade() {
    Structure s;
    for (double x : {-2.7, -0.9, 0.9, 2.7}) s.Cylinder(x, 0.0, 0.38, 0.0, 3.4, 12, m::kMarble);
    s.Box({-3.5, 3.4, -0.6}, {3.5, 4.0, 0.6}, m::kStone);
    return s;
}

Structure Pyramid() {
    Structure s;
    // The lowest step rests on four corner blocks: the passages under it show its supports.
    for (double x : {-3.0, 2.0}) {
        for (double z : {-3.0, 2.0}) s.Box({x, 0.0, z}, {x + 1.0, 1.0, z + 1.0}, m::kSandstone);
    }
    for (int k = 1; k < 6; ++k) {
        const double half = 3.0 - 0.6 * (k - 1);
        s.Box({-half, double(k), -half}, {half, double(k + 1), half}, k % 2 ? m::kStone : m::kSandstone);
    }
    return s;
}

Structure Arch() {
    Structure s;
    s.Box({-2.5, 0.0, -0.3}, {-1.5, 2.5, 0.3}, m::kStone); // piers, slimmer than the arch they carry
    s.Box({1.5, 0.0, -0.3}, {2.5, 2.5, 0.3}, m::kStone);
    s.Arch(0.0, 2.5, 1.5, 2.5, 9, -0.5, 0.5, m::kSandstone);
    return s;
}

Structure Snowman() {
    Structure s;
    // The snowman stands on a packed foot, narrower than its lowest ball and tall enough to show
    // under it.
    const double f = 0.9;
    s.Cylinder(0, 0, 0.7, 0.0, f, 12, m::kSnow);
    s.Cylinder(0, 0, 1.5, f, f + 2.2, 12, m::kSnow);
    s.Cylinder(0, 0, 1.1, f + 2.2, f + 3.8, 12, m::kSnow);
    s.Cylinder(0, 0, 0.75, f + 3.8, f + 5.0, 12, m::kSnow);
    s.Cylinder(0, 0, 0.9, f + 5.0, f + 5.12, 12, m::kCoal); // hat brim
    s.Cylinder(0, 0, 0.55, f + 5.12, f + 5.85, 12, m::kCoal);
    const double head = Apothem(0.75, 12);
    const double body = Apothem(1.1, 12);
    s.Box({-0.09, f + 4.3, -head - 0.45}, {0.09, f + 4.48, -head}, m::kCarrot); // nose
    s.Box({-0.19, f + 4.56, -head - 0.06}, {-0.05, f + 4.7, -head}, m::kCoal);   // eyes
    s.Box({0.05, f + 4.56, -head - 0.06}, {0.19, f + 4.7, -head}, m::kCoal);
    for (double y : {2.5, 2.95, 3.4}) s.Box({-0.1, f + y, -body - 0.08}, {0.1, f + y + 0.2, -body}, m::kCoal); // buttons
    s.Box({body, f + 3.0, -0.09}, {body + 1.1, f + 3.18, 0.09}, m::kWood); // arms
    s.Box({-body - 1.1, f + 3.0, -0.09}, {-body, f + 3.18, 0.09}, m::kWood);
    return s;
}

Structure House() {
    Structure s;
    // The house stands on thirteen posts: four at the corners, one under each side wall, three
    // under the back wall and four under the front wall, two either side of the door. They stand
    // close enough that a shotgun's blast can take two at once.
    const double b = 0.8;
    for (double x : {-3.0, 2.7}) {
        for (double z : {-2.0, -0.15, 1.7}) s.Box({x, 0.0, z}, {x + 0.3, b, z + 0.3}, m::kWood);
    }
    for (double x : {-1.65, -0.15, 1.35}) s.Box({x, 0.0, 1.7}, {x + 0.3, b, 2.0}, m::kWood);
    for (double x : {-2.2, -1.4, 1.1, 1.9}) s.Box({x, 0.0, -2.0}, {x + 0.3, b, -1.7}, m::kWood);
    // Front wall, z -2..-1.7, with a door and two windows.
    const double f0 = -2.0;
    const double f1 = -1.7;
    s.Box({-3.0, b, f0}, {-2.2, b + 3.0, f1}, m::kPlaster);
    s.Box({-2.2, b, f0}, {-1.4, b + 1.1, f1}, m::kPlaster);
    s.Box({-2.2, b + 2.1, f0}, {-1.4, b + 3.0, f1}, m::kPlaster);
    s.Box({-1.4, b, f0}, {-0.5, b + 3.0, f1}, m::kPlaster);
    s.Box({-0.5, b + 2.1, f0}, {0.5, b + 3.0, f1}, m::kWood); // door lintel
    s.Box({0.5, b, f0}, {1.4, b + 3.0, f1}, m::kPlaster);
    s.Box({1.4, b, f0}, {2.2, b + 1.1, f1}, m::kPlaster);
    s.Box({1.4, b + 2.1, f0}, {2.2, b + 3.0, f1}, m::kPlaster);
    s.Box({2.2, b, f0}, {3.0, b + 3.0, f1}, m::kPlaster);
    // Back and side walls.
    s.Box({-3.0, b, 1.7}, {3.0, b + 3.0, 2.0}, m::kPlaster);
    s.Box({-3.0, b, -1.7}, {-2.7, b + 3.0, 1.7}, m::kPlaster);
    s.Box({2.7, b, -1.7}, {3.0, b + 3.0, 1.7}, m::kPlaster);
    // Gables on the side walls, ridge along X at y = b + 4.6.
    const std::vector<dvec2> gable = {{-2.0, b + 3.0}, {2.0, b + 3.0}, {0.0, b + 4.6}};
    s.SidePrism(gable, -3.0, -2.7, m::kPlaster);
    s.SidePrism(gable, 2.7, 3.0, m::kPlaster);
    // Roof slabs lying on the gables' slopes, meeting in the vertical plane z = 0.
    const dvec2 slope(2.0, 1.6);                                         // (z, y) up the front slope
    const dvec2 up = dvec2(-slope.y, slope.x) / glm::length(slope) * 0.2; // 0.2 m thick, outwards
    const dvec2 eave = dvec2(-2.0, b + 3.0) + up;
    const double ridgeTop = eave.y + slope.y * (-eave.x / slope.x);
    s.SidePrism({{-2.0, b + 3.0}, {0.0, b + 4.6}, {0.0, ridgeTop}, eave}, -3.0, 3.0, m::kRoof);
    s.SidePrism({{2.0, b + 3.0}, {-eave.x, eave.y}, {0.0, ridgeTop}, {0.0, b + 4.6}}, -3.0, 3.0, m::kRoof);
    return s;
}

Structure Bridge() {
    Structure s;
    for (double x : {-3.1, 0.0, 3.1}) s.Box({x - 0.22, 0.0, -0.45}, {x + 0.22, 2.4, 0.45}, m::kStone); // piers
    s.Box({-3.9, 2.4, -1.1}, {3.9, 2.9, 1.1}, m::kDarkStone);
    s.Box({-3.9, 2.9, -1.1}, {3.9, 3.5, -0.9}, m::kStone); // parapets
    s.Box({-3.9, 2.9, 0.9}, {3.9, 3.5, 1.1}, m::kStone);
    for (double x : {-3.7, 3.7}) {
        for (double z : {-1.0, 1.0}) {
            s.Cylinder(x, z, 0.09, 3.5, 4.3, 8, m::kSteel); // lamp posts
            s.Box({x - 0.13, 4.3, z - 0.13}, {x + 0.13, 4.5, z + 0.13}, m::kBrass);
        }
    }
    return s;
}

Structure Robot() {
    Structure s;
    for (double side : {-1.0, 1.0}) {
        const auto mirror = [side](double a, double b) { return side < 0 ? dvec2(-b, -a) : dvec2(a, b); };
        const dvec2 foot = mirror(0.3, 1.1);
        const dvec2 leg = mirror(0.4, 1.0);
        const dvec2 arm = mirror(1.4, 2.0);
        s.Box({foot.x, 0.0, -0.6}, {foot.y, 0.32, 0.5}, m::kCoal);
        s.Box({leg.x, 0.32, -0.3}, {leg.y, 2.0, 0.3}, m::kSteel);
        s.Box({arm.x, 2.6, -0.3}, {arm.y, 4.2, 0.3}, m::kSteel);
        s.Box({arm.x, 2.2, -0.35}, {arm.y, 2.6, 0.35}, m::kCoal); // hands
    }
    s.Box({-1.2, 2.0, -0.45}, {1.2, 2.5, 0.45}, m::kCoal);  // hips
    s.Box({-1.4, 2.5, -0.6}, {1.4, 4.3, 0.6}, m::kSteel);   // torso
    s.Box({-0.6, 3.2, -0.7}, {0.6, 3.9, -0.6}, m::kBrass);  // chest panel
    s.Box({-0.25, 4.3, -0.25}, {0.25, 4.55, 0.25}, m::kCoal); // neck
    s.Box({-0.8, 4.55, -0.6}, {0.8, 5.65, 0.6}, m::kSteel);  // head
    s.Box({-0.5, 5.0, -0.7}, {-0.2, 5.25, -0.6}, m::kBrass); // eyes
    s.Box({0.2, 5.0, -0.7}, {0.5, 5.25, -0.6}, m::kBrass);
    s.Box({-0.45, 4.7, -0.65}, {0.45, 4.82, -0.6}, m::kCoal); // mouth
    s.Cylinder(0.0, 0.0, 0.07, 5.65, 6.2, 8, m::kSteel);     // antenna
    s.Box({-0.11, 6.2, -0.11}, {0.11, 6.42, 0.11}, m::kBrass);
    return s;
}

Structure CastleGate() {
    Structure s;
    const double r = 1.2;
    const double ap = Apothem(r, 12);
    const double foot = 0.8; // the towers stand on drums narrower than they are
    for (double cx : {-2.8, 2.8}) {
        s.Cylinder(cx, 0.0, 0.51, 0.0, foot, 12, m::kDarkStone);
        s.Cylinder(cx, 0.0, r, foot, 5.4, 12, m::kStone);
        // Merlons on the tower top, all inside its 12-sided roof.
        for (double dx : {-0.8, 0.4}) {
            for (double dz : {-0.8, 0.4}) s.Box({cx + dx, 5.4, dz}, {cx + dx + 0.4, 5.9, dz + 0.4}, m::kDarkStone);
        }
        s.Box({cx - 1.1, 5.4, -0.2}, {cx - 0.75, 5.9, 0.2}, m::kDarkStone);
        s.Box({cx + 0.75, 5.4, -0.2}, {cx + 1.1, 5.9, 0.2}, m::kDarkStone);
        s.Box({cx - 0.2, 5.4, -1.1}, {cx + 0.2, 5.9, -0.75}, m::kDarkStone);
        s.Box({cx - 0.2, 5.4, 0.75}, {cx + 0.2, 5.9, 1.1}, m::kDarkStone);
    }
    // The gate wall fills the gap between the towers' inner sides.
    const double inner = 2.8 - ap;
    const double gate = 0.65; // half the gate's width
    s.Box({-inner, 0.0, -0.3}, {-gate, 4.2, 0.3}, m::kStone);
    s.Box({gate, 0.0, -0.3}, {inner, 4.2, 0.3}, m::kStone);
    s.Box({-gate, 2.6, -0.3}, {gate, 4.2, 0.3}, m::kSandstone); // lintel over the gate
    for (double x : {-1.3, -0.45, 0.45, 1.3}) s.Box({x - 0.175, 4.2, -0.3}, {x + 0.175, 4.6, 0.3}, m::kDarkStone);
    return s;
}

Structure OfficeBlock() {
    Structure s;
    const double c = 0.18; // half a column's width; the windows stop just short of the columns
    double base = 0.0;
    for (int floor = 0; floor < 4; ++floor) {
        const double top = base + 1.2;
        for (double x : {-2.0, 0.0, 2.0}) {
            for (double z : {-1.4, 1.4}) s.Box({x - c, base, z - c}, {x + c, top, z + c}, m::kConcrete);
        }
        s.Box({-0.5, base, -0.35}, {0.5, top, 0.35}, m::kConcrete); // stair core
        if (floor > 0) { // front windows between the columns; the ground floor is an open lobby
            s.Box({-1.8, base, -1.5}, {-0.2, top, -1.4}, m::kGlass);
            s.Box({0.2, base, -1.5}, {1.8, top, -1.4}, m::kGlass);
        }
        s.Box({-2.2, top, -1.6}, {2.2, top + 0.25, 1.6}, m::kConcrete); // floor slab
        base = top + 0.25;
    }
    s.Box({-2.2, base, -1.6}, {2.2, base + 0.4, -1.45}, m::kConcrete); // roof parapet
    s.Box({-2.2, base, 1.45}, {2.2, base + 0.4, 1.6}, m::kConcrete);
    s.Box({-2.2, base, -1.45}, {-2.05, base + 0.4, 1.45}, m::kConcrete);
    s.Box({2.05, base, -1.45}, {2.2, base + 0.4, 1.45}, m::kConcrete);
    return s;
}

Structure Temple() {
    Structure s;
    // Two rows of six columns carry the architrave and the pediment.
    for (double z : {-1.4, 1.4}) {
        for (int k = 0; k < 6; ++k) {
            const double x = -2.85 + 1.14 * k;
            s.Cylinder(x, z, 0.255, 0.0, 3.1, 12, m::kMarble);
            s.Box({x - 0.4, 3.1, z - 0.4}, {x + 0.4, 3.3, z + 0.4}, m::kMarble); // capital
        }
    }
    s.Box({-3.4, 3.3, -1.9}, {3.4, 3.9, 1.9}, m::kMarble); // architrave
    s.FrontPrism({{-3.4, 3.9}, {3.4, 3.9}, {0.0, 5.1}}, -1.9, 1.9, m::kMarble); // pediment
    return s;
}

} // namespace

std::vector<LevelModel> BuildLevels() {
    // pieceHealth: what a piece can take before it breaks loose. The starting pistol does 60 a
    // shot to the piece it hits and less, falling off over its 1 m blast, to the pieces around:
    // one shot breaks the pieces within 1 m × (1 − health ÷ 60) of where it lands, so a soft
    // model (20) opens a hole a newcomer's scattered shots can bring it down with, and at 60
    // a pistol shot breaks the piece it hits and nothing around it. The balance report (tools/balance)
    // shows what each choice costs for a newcomer and for the graph autoplayer.
    struct Entry {
        const char* title;
        int pieces;
        double pieceHealth;
        Structure (*build)();
    };
    const Entry entries[] = {
        {"Wall", 60, 20, &Wall},
        {"Tower", 85, 18, &Tower},
        {"Colonnade", 110, 30, &Colonnade},
        {"Pyramid", 130, 14, &Pyramid},
        {"Arch", 190, 48, &Arch},
        {"Snowman", 210, 50, &Snowman},
        {"House", 250, 50, &House},
        {"Bridge", 300, 48, &Bridge},
        {"Robot", 360, 55, &Robot},
        {"Castle Gate", 420, 55, &CastleGate},
        {"Office Block", 480, 57, &OfficeBlock},
        {"Temple", 590, 58, &Temple},
    };
    std::vector<LevelModel> levels;
    int index = 1;
    for (const Entry& e : entries) {
        char file[16];
        std::snprintf(file, sizeof file, "Model%02d", index);
        levels.push_back(LevelModel{file, e.title, e.pieces, 0x5EED0000u + static_cast<uint32_t>(index), e.pieceHealth, e.build()});
        ++index;
    }
    return levels;
}

} // namespace prefracture
