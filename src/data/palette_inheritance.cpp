/*
 * Resolves which block, character and item lists the two palette kinds refer to, and copies
 * inherited settings from a source entry into an entry. A PaletteScope pushes per-thread overrides
 * that CommonPaletteLists and StagePaletteLists check first. Without one, the common kind falls
 * back to the global common palette, and the stage kind to the one palette published by
 * RegisterStagePalette, or to a one-entry placeholder before that. An InheritanceBudget opened on
 * a thread caps the elements that inherited copies may add, and CopyElements sizes flow and
 * command trees for its charges.
 */
#include "data/palette_inheritance.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/log.h"
#include "data/block_record.h"
#include "data/chara_record.h"
#include "data/common_palette.h"
#include "data/item_record.h"

namespace {

// The palettes kinds 1 and 2 mean on this thread while a scope is open.
thread_local const PaletteLists* tlCommon = nullptr;
thread_local const PaletteLists* tlStage = nullptr;

// Published with release only after storedStage is written, so an acquire load that sees a
// non-null pointer also sees the copied lists.
std::atomic<const PaletteLists*> registeredStage{nullptr};
// Claimed by exchange, so only the first RegisterStagePalette call writes storedStage and it is
// written at most once.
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
    // An index of 0 or a kind of 0 returns before any list lookup.
    if (entry.nInheritIndex == 0 || entry.nInheritKind == 0) return;
    const PaletteLists* lists = PaletteListsOfKind(entry.nInheritKind);
    // Another kind names the entry itself as its source: nothing changes.
    if (!lists) return;
    CheckedVector<T>* list = ListOf<T>(*lists);
    const int count = list ? static_cast<int>(list->Size()) : 0;
    // A missing list counts as empty. An index outside the list clears the kind, so later calls
    // return at the first check; for example, index 5 against a three-entry list.
    if (entry.nInheritIndex < 0 || entry.nInheritIndex >= count) {
        entry.nInheritKind = 0;
        return;
    }
    const T& source = (*list)[entry.nInheritIndex];
    // An entry naming its own slot would copy onto itself; the address check skips that.
    if (&source == &entry) return;
    CopyInheritedGroups(entry, source);
}

// The records an element stands for fit the bound the budget is sized with.
static_assert(sizeof(cEdCommand) <= InheritanceBudget::kBytesPerElement - 64);
static_assert(sizeof(cEdFlow) <= InheritanceBudget::kBytesPerElement - 64);
static_assert(sizeof(cEdCondition) <= InheritanceBudget::kBytesPerElement - 64);
static_assert(sizeof(cEdKeyCondition) <= InheritanceBudget::kBytesPerElement - 64);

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

InheritanceBudget::InheritanceBudget() : InheritanceBudget(kElements) {}

InheritanceBudget::InheritanceBudget(std::size_t elements) {
    // Only the outermost budget on a thread is live: a nested one leaves m_bOpened false, and its
    // destructor does not clear tlBudget.
    if (tlBudget) return;
    m_bOpened = true;
    m_nLeft = elements;
    m_nSize = elements;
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

// With no budget open every charge succeeds. Example: a budget of 10 charged 4 leaves 6; a later
// charge of 7 sets m_bSpent, logs once and fails, and every later charge fails without logging
// while that budget stays open.
bool InheritanceBudget::Charge(std::size_t elements) {
    InheritanceBudget* budget = tlBudget;
    if (!budget) return true;
    if (budget->m_bSpent) return false;
    if (elements <= budget->m_nLeft) {
        budget->m_nLeft -= elements;
        return true;
    }
    budget->m_bSpent = true;
    ReportLog(
        "palette inheritance: the inherited lists and names need more than %zu elements: "
        "the file is refused",
        budget->m_nSize);
    return false;
}

void InheritanceBudget::Copy(std::string& entry, const std::string& source) {
    // An empty source costs nothing and is always assigned; a non-empty one is charged its length,
    // and the entry is left untouched when the charge is refused.
    if (!source.empty() && (Spent() || !Charge(source.size()))) return;
    entry = source;
}

std::size_t CopyElements(const cEdCondition&) {
    return 1;
}

std::size_t CopyElements(const cEdKeyCondition& key) {
    return 1 + key.vecKeyState.Size();
}

std::size_t CopyElements(const cEdFlow& flow) {
    // One element for the flow itself, one per text byte and one per condition, then the nested
    // key conditions and commands, counted recursively.
    std::size_t n = 1 + flow.strText.size() + flow.vecCondition.Size();
    for (const cEdKeyCondition& key : flow.vecKeyCondition) n += CopyElements(key);
    for (const cEdCommand& command : flow.vecCommand) n += CopyElements(command);
    return n;
}

std::size_t CopyElements(const cEdCommand& command) {
    // Example: two parameters, text "ab", no move or shot, and one flow with text "x" and nothing
    // else: 1 + 2 + 2 + (1 + 1) = 7.
    std::size_t n = 1 + command.vecParam.Size() + command.strText.size();
    n += (command.spMove ? 1 : 0) + (command.spShot ? 1 : 0);
    for (const cEdFlow& flow : command.vecFlow) n += CopyElements(flow);
    return n;
}

PaletteScope::PaletteScope(const PaletteLists& common, const PaletteLists& stage)
    : m_pPrevCommon(tlCommon), m_pPrevStage(tlStage), m_Common(common), m_Stage(stage) {
    // The previous pointers saved in the initializer list are put back by the destructor, so
    // scopes can nest but must close in reverse order of opening.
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
