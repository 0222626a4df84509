#pragma once
// The VAT clip as a timeline holds it: it names, by a key of the director's
// reference table, the VATLoader that its run-time behaviour drives.
#include "platform/timeline/timeline_clip_asset.h"
#include "vat/fwd.h"

class PlayableAssetVATPlayer : public engine::TimelineClipAsset {
    VZ_TIMELINE_CLIP(PlayableAssetVATPlayer)
  public:
    engine::ExposedReference<VATLoader> _vatLoader;

    void DescribeExposed(engine::ExposedVisitor& v) override;
    std::unique_ptr<engine::TimelineClipBehaviour> CreateBehaviour(
        const engine::ExposedReferenceResolver& table) const override;
};
