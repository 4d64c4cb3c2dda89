#include "data/palette/palette_inheritance.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/log.h"
#include "data/flows/move_shot_records.h"
#include "data/palette/block_record.h"
#include "data/palette/chara_record.h"
#include "data/palette/common_palette.h"
#include "data/palette/item_record.h"

namespace {

// The palettes kinds 1 and 2 mean on this thread while a scope is open.
thread_local const PaletteLists* tlCommon = nullptr;
thread_local const PaletteLists* tlStage = nullptr;

std::atomic<const PaletteLists*> registeredStage{nullptr};
std::atomic<bool> stageRegistrationTaken{false};
PaletteLists storedStage;  // written once, by the registration that took the slot

// The budget open on this thread (the outermost one opened).
thread_local InheritanceBudget* tlBudget = nullptr;

const PaletteLists& DefaultCommon() {
    static const PaletteLists lists{&EdCommonPalette.vecBlock, &EdCommonPalette.vecChara,
                                    &EdCommonPalette.vecItem};
    return lists;
}

// What the stage palette holds before a stage is loaded: one new entry per list.
const PaletteLists& UnloadedStage() {
    static CheckedVector<cEdBlock> blocks(1);
    static CheckedVector<cEdChara> charas(1);
    static CheckedVector<cEdItem> items(1);
    static const PaletteLists lists{&blocks, &charas, &items};
    return lists;
}

template <class T>
CheckedVector<T>* ListOf(const PaletteLists& lists);
template <>
CheckedVector<cEdBlock>* ListOf(const PaletteLists& lists) {
    return lists.pBlock;
}
template <>
CheckedVector<cEdChara>* ListOf(const PaletteLists& lists) {
    return lists.pChara;
}
template <>
CheckedVector<cEdItem>* ListOf(const PaletteLists& lists) {
    return lists.pItem;
}

template <class T>
void Inherit(T& entry) {
    if (entry.nInheritIndex == 0 || entry.nInheritKind == 0) return;
    const PaletteLists* lists = PaletteListsOfKind(entry.nInheritKind);
    // Another kind names the entry itself as its source: nothing changes.
    if (!lists) return;
    CheckedVector<T>* list = ListOf<T>(*lists);
    const int count = list ? static_cast<int>(list->Size()) : 0;
    if (entry.nInheritIndex < 0 || entry.nInheritIndex >= count) {
        entry.nInheritKind = 0;
        return;
    }
    const T& source = (*list)[entry.nInheritIndex];
    if (&source == &entry) return;
    CopyInheritedGroups(entry, source);
}

// A list of numbers: its block, nothing for an empty one.
template <class T>
std::size_t NumberListBytes(const CheckedVector<T>& list) {
    return list.empty() ? 0 : InheritanceBudget::kAllocationBytes + list.Size() * sizeof(T);
}

// A record held by a shared pointer: the record and the pointer's count block.
template <class T>
std::size_t SharedBytes(const boost::shared_ptr<T>& record) {
    constexpr std::size_t kCountBlock = 32;
    return record ? sizeof(T) + kCountBlock + 2 * InheritanceBudget::kAllocationBytes : 0;
}

}  // namespace

PaletteRefSizes PaletteLists::Sizes() const {
    PaletteRefSizes sizes;
    sizes.nBlocks = pBlock ? static_cast<int>(pBlock->Size()) : 0;
    sizes.nCharas = pChara ? static_cast<int>(pChara->Size()) : 0;
    sizes.nItems = pItem ? static_cast<int>(pItem->Size()) : 0;
    return sizes;
}

const PaletteLists& CommonPaletteLists() {
    return tlCommon ? *tlCommon : DefaultCommon();
}

const PaletteLists& StagePaletteLists() {
    if (tlStage) return *tlStage;
    const PaletteLists* registered = registeredStage.load(std::memory_order_acquire);
    return registered ? *registered : UnloadedStage();
}

const PaletteLists* PaletteListsOfKind(int kind) {
    if (kind == PALETTE_COMMON) return &CommonPaletteLists();
    if (kind == PALETTE_STAGE) return &StagePaletteLists();
    return nullptr;
}

void RegisterStagePalette(const PaletteLists& lists) {
    // Readers on other threads may already look at the registered lists: they are written
    // once, by the first caller only, and published after that.
    if (stageRegistrationTaken.exchange(true, std::memory_order_acq_rel)) {
        ReportLog("stage palette already registered: later registration ignored");
        return;
    }
    storedStage = lists;
    registeredStage.store(&storedStage, std::memory_order_release);
}

// InheritanceBudget

InheritanceBudget::InheritanceBudget() : InheritanceBudget(kMemoryCap) {}

InheritanceBudget::InheritanceBudget(std::size_t bytes) {
    if (tlBudget) return;
    m_bOpened = true;
    m_nLeft = bytes;
    m_nSize = bytes;
    tlBudget = this;
}

InheritanceBudget::~InheritanceBudget() {
    if (m_bOpened) tlBudget = nullptr;
}

std::size_t InheritanceBudget::Left() {
    return tlBudget ? tlBudget->m_nLeft : SIZE_MAX;
}

bool InheritanceBudget::Spent() {
    return tlBudget && tlBudget->m_bSpent;
}

bool InheritanceBudget::Charge(std::size_t bytes) {
    InheritanceBudget* budget = tlBudget;
    if (!budget) return true;
    if (budget->m_bSpent) return false;
    if (bytes <= budget->m_nLeft) {
        budget->m_nLeft -= bytes;
        return true;
    }
    budget->m_bSpent = true;
    ReportLog(
        "palette inheritance: the inherited lists and names need more than %zu bytes: "
        "the file is refused",
        budget->m_nSize);
    return false;
}

void InheritanceBudget::Copy(std::string& entry, const std::string& source) {
    if (!source.empty() && (Spent() || !Charge(CopyBytes(source)))) return;
    entry = source;
}

std::size_t CopyBytes(const std::string& text) {
    // The inline buffer of an empty string is as large as any inline one.
    static const std::size_t inlineChars = std::string().capacity();
    return text.size() <= inlineChars ? 0 : text.size() + 1 + InheritanceBudget::kAllocationBytes;
}

std::size_t CopyBytes(const cEdCondition&) {
    return sizeof(cEdCondition);
}

std::size_t CopyBytes(const cEdKeyCondition& key) {
    return sizeof(cEdKeyCondition) + NumberListBytes(key.vecKeyState);
}

std::size_t CopyBytes(const cEdFlow& flow) {
    return sizeof(cEdFlow) + CopyBytes(flow.strText) + CopyBytes(flow.vecCondition) +
           CopyBytes(flow.vecKeyCondition) + CopyBytes(flow.vecCommand);
}

std::size_t CopyBytes(const cEdCommand& command) {
    return sizeof(cEdCommand) + NumberListBytes(command.vecParam) + CopyBytes(command.strText) +
           SharedBytes(command.spMove) + SharedBytes(command.spShot) + CopyBytes(command.vecFlow);
}

PaletteScope::PaletteScope(const PaletteLists& common, const PaletteLists& stage)
    : m_pPrevCommon(tlCommon), m_pPrevStage(tlStage), m_Common(common), m_Stage(stage) {
    tlCommon = &m_Common;
    tlStage = &m_Stage;
}

PaletteScope::~PaletteScope() {
    tlCommon = m_pPrevCommon;
    tlStage = m_pPrevStage;
}

void ApplyInheritance(cEdBlock& entry) {
    Inherit(entry);
}
void ApplyInheritance(cEdChara& entry) {
    Inherit(entry);
}
void ApplyInheritance(cEdItem& entry) {
    Inherit(entry);
}
