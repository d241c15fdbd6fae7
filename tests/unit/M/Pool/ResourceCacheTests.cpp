/*
 * Checks that the resource cache loads each path once and then answers from its entry, whether
 * that entry holds a text asset, a template root or a failed load. The fixture switches to the
 * test data and empties the cache around each test, so the counts and warnings start from nothing.
 * The type asked for matters at lookup: a component type is resolved on the cached template's
 * root, and an asset of another kind is a cast error. An entry also keeps its template alive until
 * it is unloaded.
 */
#include "RuntimeFixture.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/MObjectPoolItemAutoRelease.h"
#include "M/Pool/ResourceCache.h"
#include "rt/core/Paths.h"

#include <typeinfo>

using namespace testing_rt;

namespace {

const char* kMissingWarning = "[ResourceCache] Load() load fail : Pool/Missing";

class ResourceCacheTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        m_assets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_TEST_DATA "/pool");
        ResourceCache::ResetForTests();
    }
    // Empties the cache before the runtime goes down and restores the process-wide assets path
    // last, so that the next fixture finds its own.
    void TearDown() override {
        ResourceCache::ResetForTests();
        RuntimeTest::TearDown();
        rt::Paths::SetAssetsDir(m_assets);
    }
    std::filesystem::path m_assets;
};

TEST_F(ResourceCacheTest, MissingPathWarnsOnceUntilUnloaded) {
    rt::LogCapture log;
    EXPECT_EQ(ResourceCache::Load<rt::GameObject>("Pool/Missing"), nullptr);
    EXPECT_EQ(ResourceCache::Load<rt::GameObject>("Pool/Missing"), nullptr);
    EXPECT_EQ(ResourceCache::Load<rt::TextAsset>("Pool/Missing"), nullptr) << "a cached miss is a miss for every type";
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, rt::LogLevel::Warning);
    EXPECT_EQ(log.Entries()[0].text, kMissingWarning);
    EXPECT_EQ(ResourceCache::Count(), 1u) << "the miss is cached";

    // Unloading also removes a cached miss, so the next load tries the path again and warns a
    // second time.
    ResourceCache::UnLoad("Pool/Missing");
    EXPECT_EQ(ResourceCache::Load<rt::GameObject>("Pool/Missing"), nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, kMissingWarning), 2);
}

TEST_F(ResourceCacheTest, RepeatedLoadsReturnTheSameObject) {
    rt::LogCapture log;
    auto text = ResourceCache::Load<rt::TextAsset>("Pool/Note");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "pool fixture text\n");
    EXPECT_EQ(ResourceCache::Load<rt::TextAsset>("Pool/Note"), text);

    rt::GameObject* root = ResourceCache::Load<rt::GameObject>("Pool/Auto");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->IsTemplate());
    EXPECT_EQ(root->name(), "Auto");
    // Asking twice returns the same root, not a new instance; callers share the template.
    EXPECT_EQ(ResourceCache::Load<rt::GameObject>("Pool/Auto"), root);
    auto* release = ResourceCache::Load<MObjectPoolItemAutoRelease>("Pool/Auto");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->gameObject(), root) << "a component type yields the template root's component";
    EXPECT_FLOAT_EQ(release->destroyTime, 0.1f);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ResourceCacheTest, TemplateStaysAliveWhileCached) {
    rt::Ref<rt::GameObject> root = ResourceCache::Load<rt::GameObject>("Pool/Auto");
    rt::Resources::UnloadAll(); // the runtime forgets it; the cache still holds it
    Frames(1);
    EXPECT_TRUE(root);
    ResourceCache::UnLoad("Pool/Auto");
    // No frame is run after UnLoad: the template is freed as soon as the cache releases it, unlike
    // objects destroyed through rt::Destroy.
    EXPECT_FALSE(root) << "the last holder let go: the template's objects are freed";
}

TEST_F(ResourceCacheTest, AnotherTypeThanCachedIsACastError) {
    ASSERT_TRUE(ResourceCache::Load<rt::TextAsset>("Pool/Note"));
    EXPECT_THROW(ResourceCache::Load<rt::GameObject>("Pool/Note"), std::bad_cast);

    // The cast is checked in both directions, since text and template entries are different kinds
    // of asset.
    ASSERT_TRUE(ResourceCache::Load<rt::GameObject>("Pool/Auto"));
    EXPECT_THROW(ResourceCache::Load<rt::TextAsset>("Pool/Auto"), ResourceCache::CastError);
    // A template without the asked-for component is no cast error: there is no such component.
    EXPECT_EQ(ResourceCache::Load<MObjectPool>("Pool/Auto"), nullptr);
}

TEST_F(ResourceCacheTest, ShutdownForgetsEveryEntry) {
    ResourceCache::Load<rt::TextAsset>("Pool/Note");
    ResourceCache::Load<rt::GameObject>("Pool/Missing");
    // One loaded asset and one miss, which takes up an entry like a successful load.
    EXPECT_EQ(ResourceCache::Count(), 2u);
    // Shutting down the runtime empties the cache by itself, with no call to ResetForTests.
    rt::App::Shutdown();
    EXPECT_EQ(ResourceCache::Count(), 0u);
}

} // namespace
