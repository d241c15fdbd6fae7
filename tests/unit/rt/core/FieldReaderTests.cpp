// Scripted play's view of a component: the shown component of a class and its fields by name.
#include "RuntimeFixture.h"

#include "rt/core/FieldReader.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"

using namespace testing_rt;

namespace {

// A nested value with a Reflect of its own, whose field must not be found by a lookup on the
// Panel.
struct Inner {
    int32_t depth = 0;
    void Reflect(rt::FieldVisitor& v) { v("depth", depth); }
};

// Has one field of each sort the lookup must tell apart: a number, a reference that gets set, one
// that stays empty, a nested struct and a list.
class Panel : public rt::Behaviour {
public:
    int32_t count = 3;
    rt::Ref<rt::GameObject> target;
    rt::Ref<rt::Transform> gone;
    Inner inner;
    std::vector<float> weights{1.0f};
    void Reflect(rt::FieldVisitor& v) override {
        v("count", count);
        v("target", target);
        v("gone", gone);
        v("inner", inner);
        v("weights", weights);
    }
};
// The registered name is what TypeRegistry::Find takes below; it need not match the C++ class
// name.
RT_REGISTER_COMPONENT(Panel, "Tests.Panel");

// Serves as the component of the wrong class in the last test.
class Other : public rt::Behaviour {};
RT_REGISTER_COMPONENT(Other, "Tests.FieldReaderOther");

using FieldReaderTest = RuntimeTest;

TEST_F(FieldReaderTest, FindFieldTellsFieldsAndReferencesApart) {
    rt::GameObject* go = rt::GameObject::Create("panel");
    auto* panel = go->AddComponent<Panel>();
    panel->target = rt::Ref<rt::GameObject>(go);
    struct Case {
        const char* field;
        bool found, isReference;
    };
    // An empty reference still counts as a reference, because the declared type decides and not
    // the value. The lookup does not descend into inner, so depth is not found.
    for (const Case& c : {Case{"count", true, false}, Case{"target", true, true}, Case{"gone", true, true},
                          Case{"inner", true, false}, Case{"weights", true, false}, Case{"depth", false, false},
                          Case{"missing", false, false}}) {
        const rt::FieldLookup f = rt::FindField(*panel, c.field);
        EXPECT_EQ(f.found, c.found) << c.field;
        EXPECT_EQ(f.isReference, c.isReference) << c.field;
    }
    const rt::FieldLookup target = rt::FindField(*panel, "target");
    EXPECT_EQ(rt::ObjectStore::Resolve(target.id), go);
    EXPECT_EQ(target.typeName, typeid(rt::GameObject).name());
    // An empty reference gives an id that resolves to null, so a caller can resolve it without a
    // check of its own.
    EXPECT_EQ(rt::ObjectStore::Resolve(rt::FindField(*panel, "gone").id), nullptr);
}

TEST_F(FieldReaderTest, TheShownComponentIsTheOneOfExactlyThatClass) {
    // With no Panel alive the lookup gives null, though the type itself is registered.
    EXPECT_EQ(rt::FindShownComponent(*rt::TypeRegistry::Find("Tests.Panel")), nullptr);
    rt::GameObject::Create("other")->AddComponent<Other>();
    auto* panel = rt::GameObject::Create("panel")->AddComponent<Panel>();
    // Other was created first, so a lookup that took the first component it met would return the
    // wrong one.
    EXPECT_EQ(rt::FindShownComponent(*rt::TypeRegistry::Find("Tests.Panel")), panel);
}

} // namespace
