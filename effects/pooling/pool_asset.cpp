/*
 * Turns a JSON pool asset into a list of pool type and prefab pairs and finds the prefab for a
 * type. Load resolves the path and looks in a process-wide cache; on a miss it hands the file's
 * content to Parse, which fills the list through the PoolData codec. Callers share the cached
 * asset.
 */
#include "effects/pooling/pool_asset.h"

#include <map>

#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {
namespace {

const bool kPoolTypeNames = EnumNames<PoolType>::Register({
    {"Piece", PoolType::Piece},
    {"Block", PoolType::Block},
    {"MoneyBlock", PoolType::MoneyBlock},
    {"GoldCollect", PoolType::GoldCollect},
    {"FireWork", PoolType::FireWork},
    {"CutWoodFx", PoolType::CutWoodFx},
    {"SortWoodFx", PoolType::SortWoodFx},
});

std::map<std::string, std::shared_ptr<PoolAsset>>& Cache() {
    static std::map<std::string, std::shared_ptr<PoolAsset>> cache;
    return cache;
}

}  // namespace

std::string PoolTypeName(PoolType type) {
    (void)kPoolTypeNames;
    std::string name = EnumNames<PoolType>::NameOf(type);
    return name.empty() ? std::to_string(static_cast<int>(type)) : name;
}

Prefab PoolAsset::GetPoolElement(PoolType poolType) const {
    // The first match wins, so a later duplicate of a type is never reached. A matching entry with
    // an empty prefab is returned as it is, without the error line.
    for (const PoolData& data : poolDataList) {
        if (data.poolType == poolType) return data.prefab;
    }
    Log::Error("Missing Prefab of " + PoolTypeName(poolType) + "!!!");
    return {};
}

std::shared_ptr<PoolAsset> PoolAsset::Parse(const nlohmann::json& document,
                                            const std::string& source) {
    (void)kPoolTypeNames;
    LoadContext ctx(source);
    if (!document.is_object()) {
        ctx.Fail("wrong type: expected a pool asset {\"poolDataList\": [...]}" +
                 detail::Got(document));
    }
    auto asset = std::make_shared<PoolAsset>();
    for (auto it = document.begin(); it != document.end(); ++it) {
        LoadContext::Scope scope(ctx, it.key());
        // Refusing other keys gets a misspelt one reported instead of quietly leaving the list
        // empty. The object {} passes and gives an asset without entries.
        if (it.key() != "poolDataList") {
            ctx.Fail("unknown field '" + it.key() + "' in a pool asset (poolDataList)");
        }
        FieldCodec<std::vector<PoolData>>::Read(it.value(), asset->poolDataList, ctx);
    }
    // An asset has no objects of its own: any object reference in it dangles.
    ctx.ResolveAll();
    return asset;
}

std::shared_ptr<PoolAsset> PoolAsset::Load(const std::string& path) {
    std::filesystem::path file(path);
    if (!file.has_extension()) file += ".json";
    if (file.is_relative()) file = World::ContentRoot() / file;
    // Normalizing lets spellings share one entry: "pools/PoolAsset" and "pools/./PoolAsset.json"
    // give the same key.
    const std::string key = file.lexically_normal().string();
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto asset = Parse(ReadJsonFile(file), key);
    // Stored only once reading and parsing succeeded; after an exception the next call tries the
    // file again.
    Cache()[key] = asset;
    return asset;
}

void FieldCodec<PoolData>::Read(const nlohmann::json& j, PoolData& out, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("wrong type: expected {\"poolType\": name, \"prefab\": path}" + detail::Got(j));
    }
    // Neither key is required: a missing one leaves what `out` held, which is Piece or an empty
    // prefab in a fresh PoolData.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope scope(ctx, it.key());
        if (it.key() == "poolType") {
            FieldCodec<PoolType>::Read(it.value(), out.poolType, ctx);
        } else if (it.key() == "prefab") {
            FieldCodec<Prefab>::Read(it.value(), out.prefab, ctx);
        } else {
            ctx.Fail("unknown field '" + it.key() + "' in pool data (poolType, prefab)");
        }
    }
}

void FieldCodec<PoolData>::Clone(PoolData& out, const PoolData& source, const CloneContext& ctx) {
    out.poolType = source.poolType;
    CloneField(out.prefab, source.prefab, ctx);
}

}  // namespace tug
