/*
 * Finds placed items by walking a page in drawing order, so the earliest drawn match wins. The
 * returned pointers lead into the page's own vector and hold only while it stays unchanged.
 */
#include "platform/report/PageModel.h"

namespace korva::platform::report {

const PlacedItem* Page::findText(const QString& text) const
{
    // The kind counts too: an empty text would otherwise match an image.
    for (const PlacedItem& item : items)
        if (item.kind == ItemKind::Text && item.text == text) return &item;
    return nullptr;
}

const PlacedItem* Page::find(const QString& name) const
{
    for (const PlacedItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

std::vector<const PlacedItem*> Page::findAll(const QString& name) const
{
    std::vector<const PlacedItem*> found;
    for (const PlacedItem& item : items)
        if (item.name == name) found.push_back(&item);
    return found;
}

QStringList Page::texts() const
{
    QStringList result;
    for (const PlacedItem& item : items)
        if (item.kind == ItemKind::Text) result << item.text;
    return result;
}

} // namespace korva::platform::report
