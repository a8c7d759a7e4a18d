#pragma once
// PoolType, PoolData and PoolAsset: which template the pool manager spawns for a kind of
// pooled object.
//
// A pool asset is a document under the content root (content/pools/PoolAsset.json):
//   {"poolDataList": [{"poolType": "FireWork", "prefab": "effects/FireworkEffect"}]}
// Fields name it by path ("poolAsset": "pools/PoolAsset") once RegisterPoolingTypes has run.
#include <memory>
#include <string>
#include <vector>

#include "effects/pooling/prefab.h"
#include "engine/core/field_codec.h"

namespace tug {

/// Kinds of pooled templates.
enum class PoolType {
    Piece = 0,
    Block = 50,
    MoneyBlock = 51,
    GoldCollect = 100,
    FireWork = 101,
    CutWoodFx = 102,
    SortWoodFx = 103,
};

/// The name of a pool type ("FireWork"), or its number when it has none.
std::string PoolTypeName(PoolType type);

struct PoolData {
    PoolType poolType = PoolType::Piece;
    Prefab prefab;
};

class PoolAsset {
  public:
    std::vector<PoolData> poolDataList;

    /// The prefab of the first entry of `poolType`; an empty prefab, after the error line
    /// "Missing Prefab of <type>!!!", when none is listed.
    Prefab GetPoolElement(PoolType poolType) const;

    /// Reads the asset at `path` (relative to the content root, ".json" optional), once; later
    /// calls share it. Throws ContentError when the file is missing or bad.
    static std::shared_ptr<PoolAsset> Load(const std::string& path);
    /// Reads an asset document; `source` names it in errors.
    static std::shared_ptr<PoolAsset> Parse(const nlohmann::json& document,
                                            const std::string& source);
};

template <>
struct FieldCodec<PoolData> {
    static void Read(const nlohmann::json& j, PoolData& out, LoadContext& ctx);
    static void Clone(PoolData& out, const PoolData& source, const CloneContext& ctx);
};

}  // namespace tug
