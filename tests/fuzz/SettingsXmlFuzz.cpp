// The XML settings store's documents: a settings file in the player's data folder is read into a
// store, every key is read back as each kind of value, and the store is changed and written.
// (The store's resource documents live in the source tree's assets, which a fuzzer must not
// write to, and encrypted documents cost a key derivation per read; both stay out.)
#include "FuzzSupport.h"

#include "M/Core/MXMLProperty.h"

#include <stdexcept>

namespace {

constexpr const char* kCategory = "FuzzSettings";

template <class Read>
void Convert(Read read) {
    try {
        (void)read();
    } catch (const std::invalid_argument&) {
        // A value that does not convert is reported to the caller, naming the key.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = rt::Paths::DataDir() / "M" / "MXMLProperty";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    fuzz::WriteSeed(folder / (std::string(kCategory) + ".xml"), fuzz::Text(data, size));

    M::MXMLProperty::ResetForTests();
    const std::shared_ptr<M::MXMLProperty> store = M::MXMLProperty::Get(kCategory, M::MXMLProperty::TYPE::PERSISTANT, false);
    const std::vector<std::string> keys = store->getKeys();
    for (const std::string& key : keys) {
        (void)store->GetString(key);
        Convert([&] { return store->GetInt(key); });
        Convert([&] { return store->GetLong(key); });
        Convert([&] { return store->GetFloat(key); });
        Convert([&] { return store->GetBool(key); });
    }
    // The settings the UI root reads, with their defaults (a missing one is added and written).
    Convert([&] { return store->GetFloat("UIObjectScaleRevision", 1.0f); });
    Convert([&] { return store->GetInt("MUIRenderMode", 0); });
    (void)store->GetString("MUISortingLayer", "Default");
    if (!keys.empty()) {
        store->setProperty(keys.front(), std::int32_t{7}, false);
        store->Remove(keys.back(), true);
    }
    store->setProperty("FuzzKey", "<&>\"'", true);
    if (store->GetString("FuzzKey") != "<&>\"'") std::abort(); // written values read back as set
    M::MXMLProperty::ResetForTests();
    return 0;
}
