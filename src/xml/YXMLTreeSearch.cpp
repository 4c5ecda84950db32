// Operations over whole item trees: gathering and counting the items of a name, sorting sub-items
// by an attribute, and the random merge that makes new presets from stored ones.

#include "core/containers/YArraySorts.h"
#include "core/containers/YPointerArray.h"
#include "core/values/YRandomState.h"
#include "core/text/YTextFilter.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLNameMatch.h"
#include "xml/YXMLTreeWalk.h"

#include <vector>

namespace {

bool Overlap(const YXMLItem& first, const YXMLItem& second) {
    for (const YXMLItem* item = &first; item; item = item->GetParent()) {
        if (item == &second) return true;
    }
    for (const YXMLItem* item = &second; item; item = item->GetParent()) {
        if (item == &first) return true;
    }
    return false;
}

// One pair of items being merged: the item, its source, the sub-item of the item that the walk
// stands on, and the source's sub-item whose merge into it is under way (null when none is).
struct MergeFrame {
    YXMLItem* item;
    YXMLItem* source;
    YXMLItem* walk;
    YXMLItem* pairedSource;
};

bool IsOdd(uint32_t draw) { return (draw & 1u) != 0; }

} // namespace

int32_t CompareItemsByAttribute(const YXMLItem& first, const YXMLItem& second, const YHashedString& key) {
    YString firstText;
    YString secondText;
    first.GetAttributeText(firstText, key, YString());
    second.GetAttributeText(secondText, key, YString());
    return firstText.CompareNoCase(secondText);
}

void YXMLItemList::SortByAttribute(const YString& attributeName) {
    const YHashedString key(attributeName);
    m_items.SortStably([&key](const YXMLItem& first, const YXMLItem& second) {
        return CompareItemsByAttribute(first, second, key);
    });
}

void YXMLItemList::SortByName() {
    m_items.SortStably([](const YXMLItem& first, const YXMLItem& second) {
        return first.GetName().CompareNoCase(second.GetName());
    });
}

void YXMLItem::FindAllByName(const YString& name, YPointerArray& out) {
    ForEachBelow(*this, [&](YXMLItem& item) {
        if (SameName(item.GetName(), name)) out.Add(&item);
    });
}

uint32_t YXMLItem::CountSubItemsMatching(const YString& name, const YString& firstAttribute,
                                         const YString& secondAttribute, const YTextFilter& filter) const {
    const YHashedString firstKey(firstAttribute);
    const YHashedString secondKey(secondAttribute);
    uint32_t count = 0;
    ForEachBelow(*this, [&](const YXMLItem& item) {
        if (!SameName(item.GetName(), name)) return;
        YString searchText;
        YString second;
        item.GetAttributeText(searchText, firstKey, YString());
        searchText.Append(u' ');
        searchText.Append(item.GetAttributeText(second, secondKey, YString()));
        if (filter.Matches(searchText)) ++count;
    });
    return count;
}

void YXMLItem::SortSubItemsByAttribute(const YString& attributeName) {
    m_subItems.SortByAttribute(attributeName);
}

void YXMLItem::RandomMerge(YXMLItem& source, bool recursive) {
    if (Overlap(*this, source)) {
        YXMLItem scratch(source.m_name);
        scratch.Assign(source);
        RandomMerge(scratch, recursive);
        return;
    }
    YRandomState& random = GetRandomState();
    // The pairs under way are kept on the heap, so a deep pair of documents costs no stack. The
    // draws come in the order of a merge that goes into each pair as it meets it.
    std::vector<MergeFrame> frames;
    auto beginPair = [&](YXMLItem& item, YXMLItem& from) {
        if (IsOdd(random.Draw())) item.m_value.AssignCopy(from.m_value);
        frames.push_back(MergeFrame{&item, &from, item.GetFirstSubItem(), nullptr});
    };
    beginPair(*this, source);
    while (!frames.empty()) {
        MergeFrame& frame = frames.back();
        if (frame.pairedSource) {
            // The pair's own merge is done: its source item is used up.
            frame.source->RemoveSubItem(frame.pairedSource, false);
            frame.pairedSource = nullptr;
            frame.walk = frame.walk->GetNext();
            continue;
        }
        YXMLItem* const walked = frame.walk;
        if (!walked) {
            // Source items without a partner may come over without their sub-items; the source's
            // attributes may come over too.
            for (YXMLItem* left = frame.source->GetFirstSubItem(); left; left = left->GetNext()) {
                if (IsOdd(random.Draw())) frame.item->AppendShallowCopy(*left);
            }
            for (const YXMLAttributeNode* node = frame.source->m_attributes.GetFirst(); node;
                 node = node->GetNext()) {
                if (random.Draw() % 3 == 0) frame.item->SetAttribute(node->GetKey(), node->CopyValue());
            }
            frames.pop_back();
            continue;
        }
        const bool sameNamedNext = walked->GetNext() && SameName(walked->GetNext()->GetName(), walked->GetName());
        YXMLItem* partner = frame.source->FindSubItem(walked->GetName());
        if (!partner) {
            frame.walk = walked->GetNext();
            continue;
        }
        YXMLItem* next = walked->GetNext();
        switch (random.Draw() % 8) {
        case 0: break;
        case 1:
            walked->Assign(*partner);
            next = walked->GetNext();
            break;
        case 2:
            if (sameNamedNext) {
                if (IsOdd(random.Draw())) {
                    frame.item->RemoveSubItem(walked, false);
                } else {
                    frame.item->AppendSubItem(partner->m_name).Assign(*partner);
                    next = walked->GetNext();
                }
                break;
            }
            [[fallthrough]];
        default:
            if (recursive) {
                frame.pairedSource = partner;
                beginPair(*walked, *partner); // frame is not used after this
                continue;
            }
            break;
        }
        frame.source->RemoveSubItem(partner, false);
        frame.walk = next;
    }
}
