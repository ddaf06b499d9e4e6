/*
 * Describes the assets classes to TypeBuilder: each statement names one class, the bases it
 * implements and the members it exposes, as pairs of a string and a member pointer. Register runs
 * CoreTypes::Register first, then goes from the plain records to the configuration and service
 * classes.
 */
#include "kit/halvix/assets/AssetsTypes.h"

#include <mutex>

#include "kit/halvix/assets/AssetMetadata.h"
#include "kit/halvix/assets/AssetsConfig.h"
#include "kit/halvix/assets/AssetsService.h"
#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/IService.h"
#include "kit/halvix/core/TypeBuilder.h"

namespace Halvix::Assets {

void AssetsTypes::Register() {
  static std::once_flag once;
  // The flag lets one thread run the body while concurrent callers wait for it to end, so the
  // builders have run by the time Register returns. If the body throws, the flag stays unset and
  // the next call starts over.
  std::call_once(once, [] {
    CoreTypes::Register();
    TypeBuilder<AssetMetadata>("Halvix.Assets.AssetMetadata")
        .Field("fileVersion", &AssetMetadata::fileVersion)
        .Field("mimeType", &AssetMetadata::mimeType)
        .Field("fileExtension", &AssetMetadata::fileExtension);
    TypeBuilder<AssetsServerConfig>("Halvix.Assets.AssetsServerConfig")
        .Field("url", &AssetsServerConfig::url);
    TypeBuilder<AssetsResourceVariant>("Halvix.Assets.AssetsResourceVariant")
        .Field("identifier", &AssetsResourceVariant::identifier)
        .Field("resourceName", &AssetsResourceVariant::resourceName)
        .Field("requiredVersion", &AssetsResourceVariant::requiredVersion)
        .Field("serverRelativePath", &AssetsResourceVariant::serverRelativePath)
        .Field("customServerConfig", &AssetsResourceVariant::customServerConfig)
        .Field("streamingAssetsPath", &AssetsResourceVariant::streamingAssetsPath)
        .Field("versionInStreamingAssets", &AssetsResourceVariant::versionInStreamingAssets);
    TypeBuilder<AssetsResource>("Halvix.Assets.AssetsResource")
        .Field("identifier", &AssetsResource::identifier)
        .Field("defaultVariant", &AssetsResource::defaultVariant)
        .Field("variants", &AssetsResource::variants);
    // The strings are independent of the C++ names: renaming a member forces a change of the
    // pointer but leaves the string as it was. This class and AssetsConfig below each list their
    // own fields, so a member they share needs a Field call in both blocks.
    TypeBuilder<AssetsConfigNode>("Halvix.Assets.AssetsConfigNode")
        .Implements<ConfigNode>()
        .Field("timeout", &AssetsConfigNode::timeout)
        .Field("temporaryResourcesRetention", &AssetsConfigNode::temporaryResourcesRetention)
        .Field("serverConfig", &AssetsConfigNode::serverConfig)
        .Field("resources", &AssetsConfigNode::resources);
    TypeBuilder<AssetsConfig>("Halvix.Assets.AssetsConfig")
        .Implements<ConfigNode, AssetsConfigNode>()
        .Field("timeout", &AssetsConfig::timeout)
        .Field("temporaryResourcesRetention", &AssetsConfig::temporaryResourcesRetention)
        .Field("serverConfig", &AssetsConfig::serverConfig)
        .Field("resources", &AssetsConfig::resources);
    TypeBuilder<IAssetsService>("Halvix.Assets.IAssetsService");
    TypeBuilder<AssetsService>("Halvix.Assets.AssetsService")
        .Implements<IService, CoreService, IAssetsService>();
  });
}

}  // namespace Halvix::Assets
