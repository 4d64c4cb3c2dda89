/*
 * Builds a table indexed by command type that holds each type's parameter labels and value ranges,
 * copied from the ArrangeParamLists entries.
 */
#include "flow/param_desc_table.h"

#include "data/tables/label_tables.h"

CheckedVector<CheckedVector<cParamRange>> cParamDescTable;

void BuildParamDescTable() {
    // Types without a list keep an empty vector; a type listed twice keeps only its later list.
    cParamDescTable.resize(kCommandTypeCount);
    for (const ArrangeParamList& list : ArrangeParamLists) {
        CheckedVector<cParamRange>& ranges = cParamDescTable[list.nType];
        ranges.resize(list.ranges.size());
        int index = 0;
        for (const cParamRange& range : list.ranges) {
            cParamRange& entry = ranges[index++];
            entry.strLabel = range.strLabel;
            entry.nMin = range.nMin;
            entry.nMax = range.nMax;
        }
    }
}
