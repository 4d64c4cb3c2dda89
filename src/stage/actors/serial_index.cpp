#include "stage/actors/serial_index.h"

#include <iterator>

cCharaActor* SerialIndex::First(ObjectList<cCharaActor>& list, std::int32_t serial) {
    if (m_list != &list || m_filed > 2 * list.Size() + 64)
        Rebuild(list);
    else
        Learn(list);
    const auto found = m_ids.find(serial);
    if (found == m_ids.end()) return nullptr;
    std::vector<ObjectId>& ids = found->second;
    // The gone ones before the answer are forgotten now, so that the next search does not
    // meet them again.
    std::size_t gone = 0;
    cCharaActor* first = nullptr;
    for (std::size_t i = 0; i < ids.size() && !first; ++i) {
        cCharaActor* chara = list.Find(ids[i]);
        if (!chara) {
            if (gone == i) ++gone;
            continue;
        }
        if (chara->m_nSerial == serial) first = chara;
    }
    if (gone > 0) {
        ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(gone));
        m_filed -= gone;
        if (ids.empty()) m_ids.erase(found);
    }
    return first;
}

cCharaActor* SerialIndex::First(ObjectList<cCharaActor>& list, std::int32_t serial,
                                HeldSerial& held) {
    const std::uint64_t stamp = list.Stamp();
    if (held.chara && held.stamp == stamp && held.chara->m_nSerial == serial) return held.chara;
    held.chara = First(list, serial);
    held.stamp = stamp;
    return held.chara;
}

void SerialIndex::Learn(ObjectList<cCharaActor>& list) {
    // The new ones stand at the end of the list; they are filed in list order.
    auto from = list.end();
    while (from != list.begin() && std::prev(from)->Id() > m_last) --from;
    for (auto it = from; it != list.end(); ++it) {
        m_ids[it->m_nSerial].push_back(it->Id());
        ++m_filed;
        m_last = it->Id();
    }
}

void SerialIndex::Rebuild(ObjectList<cCharaActor>& list) {
    m_list = &list;
    m_ids.clear();
    m_filed = 0;
    m_last = kNoObject;
    Learn(list);
}
