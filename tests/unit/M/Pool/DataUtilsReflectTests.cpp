// Calling methods by name through the registry of MUtilReflect.
#include "M/Pool/MUtilReflect.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>

namespace {

using M::MUtilReflect;

// Hit and Label are private, but RegisterMethods is a member and may take their addresses; calls
// through the stored pointers need no further access. The virtual destructor makes the class
// polymorphic, so a Crate reference can reveal its dynamic class.
class Crate {
public:
    virtual ~Crate() = default;
    static void RegisterMethods() {
        MUtilReflect::Register<Crate>("Hit", &Crate::Hit);
        MUtilReflect::Register<Crate>("Label", &Crate::Label);
        // A callable that takes the raw argument list does its own unpacking, so it can accept any
        // number of ints.
        MUtilReflect::Register<Crate>("Sum", [](Crate&, const MUtilReflect::Args& args) {
            int total = 0;
            for (const std::any& a : args) total += std::any_cast<int>(a);
            return std::any(total);
        });
    }
    int hits = 0;

private:
    void Hit(int times) { hits += times; }
    std::string Label(const std::string& prefix) const { return prefix + std::to_string(hits); }
};

// Only Label is registered for this class. Hit has to be found through Crate, which the lookup
// test relies on.
class SteelCrate : public Crate {
public:
    static void RegisterMethods() { MUtilReflect::Register<SteelCrate>("Label", &SteelCrate::SteelLabel); }

private:
    std::string SteelLabel(const std::string& prefix) const { return prefix + "steel"; }
};

class MUtilReflectTest : public ::testing::Test {
protected:
    void SetUp() override {
        MUtilReflect::ResetForTests();
        Crate::RegisterMethods();
        SteelCrate::RegisterMethods();
    }
    void TearDown() override { MUtilReflect::ResetForTests(); }
};

TEST_F(MUtilReflectTest, CallsPrivateMethodsByName) {
    Crate crate;
    // A void method yields an empty std::any.
    const std::any none = MUtilReflect::InvokeMethodWithReflection(crate, "Hit", {3});
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(crate.hits, 3);
    // The argument is a real std::string because std::any keeps the exact type; a bare literal
    // would be stored as const char*.
    const std::any label = MUtilReflect::InvokeMethodWithReflection(crate, "Label", {std::string("hits:")});
    EXPECT_EQ(std::any_cast<std::string>(label), "hits:3");
    EXPECT_EQ(std::any_cast<int>(MUtilReflect::InvokeMethodWithReflection(crate, "Sum", {1, 2, 3})), 6);
}

TEST_F(MUtilReflectTest, LooksUpTheDynamicClassFirstThenTheNamedOne) {
    SteelCrate steel;
    Crate& asCrate = steel;
    EXPECT_EQ(std::any_cast<std::string>(MUtilReflect::InvokeMethodWithReflection(asCrate, "Label", {std::string("")})),
              "steel");
    // SteelCrate has no entry for Hit, so the lookup falls back to Crate, the static type of the
    // reference.
    MUtilReflect::InvokeMethodWithReflection(asCrate, "Hit", {2});
    EXPECT_EQ(steel.hits, 2);
}

TEST_F(MUtilReflectTest, UnknownNameOrMismatchedArgumentsAreErrors) {
    Crate crate;
    EXPECT_THROW(MUtilReflect::InvokeMethodWithReflection(crate, "Explode", {}), std::invalid_argument);
    EXPECT_THROW(MUtilReflect::InvokeMethodWithReflection(crate, "Hit", {}), std::invalid_argument);
    // Text is not converted to a number. The hits count still being 0 afterwards shows that a
    // mismatch is found before the method runs.
    EXPECT_THROW(MUtilReflect::InvokeMethodWithReflection(crate, "Hit", {std::string("3")}), std::invalid_argument);
    EXPECT_EQ(crate.hits, 0);
}

} // namespace
