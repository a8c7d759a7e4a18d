/*
 * Start-up step that names the pooling component types so their registration is kept, registers
 * the particle types, and installs the resolver that turns a path into a pool asset.
 */
#include "effects/pooling/register_pooling_types.h"

#include "effects/pooling/effect.h"
#include "effects/pooling/object_pool.h"
#include "effects/pooling/pool_asset.h"
#include "effects/pooling/pool_element.h"
#include "effects/pooling/pool_manager.h"
#include "engine/core/content_error.h"
#include "engine/core/reflect.h"
#include "engine/particles/particle_system.h"

namespace tug {

void RegisterPoolingTypes() {
    TUG_USE_TYPE(ObjectPool);
    TUG_USE_TYPE(PoolManager);
    TUG_USE_TYPE(PoolElement);
    TUG_USE_TYPE(AutoDespawn);
    TUG_USE_TYPE(ColoredParticleSystem);
    TUG_USE_TYPE(Effect);
    TUG_USE_TYPE(EffectManager);
    RegisterParticleTypes();
    (void)PoolTypeName(PoolType::Piece);  // keeps the names of the pool types
    AssetResolver<PoolAsset>::Set([](const std::string& path, std::string& error) {
        try {
            return PoolAsset::Load(path);
        } catch (const ContentError& e) {
            // A resolver reports failure as a null result plus error text, so the exception is
            // converted here; other exception types still propagate.
            error = e.what();
            return std::shared_ptr<PoolAsset>();
        }
    });
}

}  // namespace tug
