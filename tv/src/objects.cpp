/*
 * Provides rectangle arithmetic, object disposal, string copying and the growable pointer arrays
 * used as collections. The base collection keeps items in insertion order, while the sorted one
 * finds each place by binary search on a key; both store through atInsert, which grows the array
 * with setLimit. Whether items are released on shutdown depends on shouldDelete and on what
 * freeItem does for the class.
 */
#include <tvision/objects.h>

#include <algorithm>
#include <cstring>

// Disjoint rectangles leave a corner a beyond corner b; the result is not normalised to an empty
// one.
TRect &TRect::intersect(const TRect &r)
{
    a.x = std::max(a.x, r.a.x);
    a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x);
    b.y = std::min(b.y, r.b.y);
    return *this;
}

TRect &TRect::Union(const TRect &r)
{
    a.x = std::min(a.x, r.a.x);
    a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x);
    b.y = std::max(b.y, r.b.y);
    return *this;
}

void TObject::destroy(TObject *o)
{
    // shutDown runs while the object is still whole, so overrides in derived classes are reached;
    // inside a base destructor they no longer would be.
    if (o) {
        o->shutDown();
        delete o;
    }
}

// The caller owns the copy and must release it with delete[]. A null string gives null, not an
// empty copy.
char *newStr(const char *s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char *p = new char[n];
    memcpy(p, s, n);
    return p;
}

TNSCollection::TNSCollection() : items(nullptr), count(0), limit(0), delta(0), shouldDelete(True) {}

TNSCollection::TNSCollection(int aLimit, int aDelta)
    : items(nullptr), count(0), limit(0), delta(aDelta), shouldDelete(True)
{
    setLimit(aLimit);
}

TNSCollection::~TNSCollection() { shutDown(); }

// Leaves the collection empty with no array, so a second run, as when destroy is followed by the
// destructor, does nothing more.
void TNSCollection::shutDown()
{
    if (shouldDelete)
        freeAll();
    else
        removeAll();
    delete[] items;
    items = nullptr;
    limit = 0;
}

void *TNSCollection::at(int index)
{
    return (index >= 0 && index < count) ? items[index] : nullptr;
}

int TNSCollection::indexOf(void *item)
{
    for (int i = 0; i < count; i++)
        if (items[i] == item)
            return i;
    return ccNotFound;
}

void TNSCollection::atFree(int index)
{
    // The pointer must be fetched before atRemove closes the gap over it.
    void *item = at(index);
    atRemove(index);
    freeItem(item);
}

void TNSCollection::atRemove(int index)
{
    if (index < 0 || index >= count)
        return;
    // With the count lowered first, count - index is the number of items behind the gap: removing
    // index 1 of 5 moves 3.
    count--;
    memmove(items + index, items + index + 1, (count - index) * sizeof(void *));
}

void TNSCollection::remove(void *item) { atRemove(indexOf(item)); }

void TNSCollection::removeAll() { count = 0; }

// Removal comes first because a sorted collection reads the item's key to find it. The item is
// freed even if it was not in the collection.
void TNSCollection::free(void *item)
{
    remove(item);
    freeItem(item);
}

void TNSCollection::freeAll()
{
    for (int i = 0; i < count; i++)
        freeItem(items[i]);
    count = 0;
}

void TNSCollection::atInsert(int index, void *item)
{
    if (index < 0 || index > count)
        return;
    if (count == limit)
        setLimit(count + std::max(delta, 1));
    memmove(items + index + 1, items + index, (count - index) * sizeof(void *));
    count++;
    items[index] = item;
}

void TNSCollection::atPut(int index, void *item)
{
    if (index >= 0 && index < count)
        items[index] = item;
}

int TNSCollection::insert(void *item)
{
    int loc = count;
    atInsert(count, item);
    return loc;
}

void *TNSCollection::firstThat(ccTestFunc Test, void *arg)
{
    for (int i = 0; i < count; i++)
        if (Test(items[i], arg))
            return items[i];
    return nullptr;
}

void *TNSCollection::lastThat(ccTestFunc Test, void *arg)
{
    for (int i = count; i-- > 0;)
        if (Test(items[i], arg))
            return items[i];
    return nullptr;
}

void TNSCollection::forEach(ccAppFunc action, void *arg)
{
    for (int i = 0; i < count; i++)
        action(items[i], arg);
}

// Closes up null slots in order, so A, null, B becomes A, B. The array keeps its size.
void TNSCollection::pack()
{
    int j = 0;
    for (int i = 0; i < count; i++)
        if (items[i])
            items[j++] = items[i];
    count = j;
}

void TNSCollection::setLimit(int aLimit)
{
    // The limit cannot drop below count, so shrinking loses no items: asking for 3 with 5 stored
    // gives 5.
    aLimit = std::min(std::max(aLimit, count), maxCollectionSize);
    if (aLimit == limit)
        return;
    void **aItems = aLimit ? new void *[aLimit] : nullptr;
    if (count)
        memcpy(aItems, items, count * sizeof(void *));
    delete[] items;
    items = aItems;
    limit = aLimit;
}

// The base collection does not know what its items are, so it cannot
// delete them; collections that own their items override this.
void TNSCollection::freeItem(void *) {}

// Sets index to the match, or to where the key would have to be inserted. With duplicates the
// search goes on to the left after a hit, so it ends on the first equal key: looking for b in a,
// b, b, c gives 1.
Boolean TNSSortedCollection::search(void *key, int &index)
{
    int l = 0, h = count - 1;
    Boolean res = False;
    while (l <= h) {
        int i = (l + h) / 2;
        int c = compare(keyOf(items[i]), key);
        if (c < 0)
            l = i + 1;
        else {
            h = i - 1;
            if (c == 0) {
                res = True;
                if (!duplicates)
                    l = i;
            }
        }
    }
    index = l;
    return res;
}

int TNSSortedCollection::indexOf(void *item)
{
    int i;
    if (!search(keyOf(item), i))
        return ccNotFound;
    // Equal keys are told apart by pointer, starting from the first. Without duplicates, an item
    // with an equal key counts as found even if it is another object.
    if (duplicates)
        while (i < count && items[i] != item)
            i++;
    return i < count ? i : ccNotFound;
}

// When duplicates are off and the key exists, the item is not stored and stays with the caller.
// Otherwise a duplicate goes in front of its equals.
int TNSSortedCollection::insert(void *item)
{
    int i;
    if (!search(keyOf(item), i) || duplicates) {
        atInsert(i, item);
        return i;
    }
    return ccNotFound;
}

int TStringCollection::compare(void *key1, void *key2)
{
    return strcmp(static_cast<const char *>(key1), static_cast<const char *>(key2));
}

// The strings must come from new[], as newStr makes them.
void TStringCollection::freeItem(void *item) { delete[] static_cast<char *>(item); }
