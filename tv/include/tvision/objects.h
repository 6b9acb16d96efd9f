// Points, rectangles, the common base of every view and the collections the
// views keep their items in. Each class is declared once its Uses_ macro is
// defined (see uses.h); the header may be read again with more of them.

#include <tvision/uses.h>

#ifndef TVISION_OBJECTS_H
#define TVISION_OBJECTS_H

#include <tvision/ttypes.h>
#include <cstddef>

// A copy of s on the heap (new[]), or 0 for a null pointer.
char *newStr(const char *s);
#endif

#if defined(Uses_TPoint) && !defined(TVISION_CLASS_TPoint)
#define TVISION_CLASS_TPoint
// A screen position or a size, in character cells.
class TPoint {
  public:
    TPoint &operator+=(const TPoint &adder)
    {
        x += adder.x;
        y += adder.y;
        return *this;
    }
    TPoint &operator-=(const TPoint &subber)
    {
        x -= subber.x;
        y -= subber.y;
        return *this;
    }
    friend TPoint operator-(const TPoint &one, const TPoint &two)
    {
        TPoint r;
        r.x = one.x - two.x;
        r.y = one.y - two.y;
        return r;
    }
    friend TPoint operator+(const TPoint &one, const TPoint &two)
    {
        TPoint r;
        r.x = one.x + two.x;
        r.y = one.y + two.y;
        return r;
    }
    friend int operator==(const TPoint &one, const TPoint &two)
    {
        return one.x == two.x && one.y == two.y;
    }
    friend int operator!=(const TPoint &one, const TPoint &two) { return !(one == two); }

    int x, y;
};
#endif

#if defined(Uses_TRect) && !defined(TVISION_CLASS_TRect)
#define TVISION_CLASS_TRect
// A rectangle from a (inclusive) to b (exclusive), so that its size is b - a.
class TRect {
  public:
    TRect(int ax, int ay, int bx, int by)
    {
        a.x = ax;
        a.y = ay;
        b.x = bx;
        b.y = by;
    }
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}
    TRect() { a.x = a.y = b.x = b.y = 0; }

    TRect &move(int aDX, int aDY)
    {
        a.x += aDX;
        a.y += aDY;
        b.x += aDX;
        b.y += aDY;
        return *this;
    }
    TRect &grow(int aDX, int aDY)
    {
        a.x -= aDX;
        a.y -= aDY;
        b.x += aDX;
        b.y += aDY;
        return *this;
    }
    // The common part of both rectangles (empty when they do not meet).
    TRect &intersect(const TRect &r);
    // The smallest rectangle holding both.
    TRect &Union(const TRect &r);
    Boolean contains(const TPoint &p) const
    {
        return Boolean(p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y);
    }
    Boolean operator==(const TRect &r) const { return Boolean(a == r.a && b == r.b); }
    Boolean operator!=(const TRect &r) const { return Boolean(!(*this == r)); }
    Boolean isEmpty() const { return Boolean(a.x >= b.x || a.y >= b.y); }

    TPoint a, b;
};
#endif

#if defined(Uses_TObject) && !defined(TVISION_CLASS_TObject)
#define TVISION_CLASS_TObject
// The common base of the framework's objects: shutDown releases what an
// object holds before destroy deletes it.
class TObject {
  public:
    virtual ~TObject() {}
    static void destroy(TObject *o);
    virtual void shutDown() {}
};
#endif

#if defined(Uses_TNSCollection) && !defined(TVISION_CLASS_TNSCollection)
#define TVISION_CLASS_TNSCollection
typedef Boolean (*ccTestFunc)(void *, void *);
typedef void (*ccAppFunc)(void *, void *);

const int maxCollectionSize = 16384 - 1;
const int ccNotFound = -1;

// A growing array of pointers that does not own its items unless freeItem
// is overridden (TCollection deletes them).
class TNSCollection : public TObject {
  public:
    TNSCollection(int aLimit, int aDelta);
    ~TNSCollection() override;
    void shutDown() override;

    void *at(int index);
    virtual int indexOf(void *item);
    void atFree(int index);
    void atRemove(int index);
    void remove(void *item);
    void removeAll();
    void free(void *item);
    void freeAll();
    void atInsert(int index, void *item);
    void atPut(int index, void *item);
    virtual int insert(void *item);
    void *firstThat(ccTestFunc Test, void *arg);
    void *lastThat(ccTestFunc Test, void *arg);
    void forEach(ccAppFunc action, void *arg);
    void pack();
    virtual void setLimit(int aLimit);
    int getCount() const { return count; }

    void **items;
    int count;
    int limit;
    int delta;
    Boolean shouldDelete;

  protected:
    TNSCollection();
    virtual void freeItem(void *item);
};
#endif

#if defined(Uses_TNSSortedCollection) && !defined(TVISION_CLASS_TNSSortedCollection)
#define TVISION_CLASS_TNSSortedCollection
// A collection kept in the order of compare(keyOf(item)); duplicates are
// refused unless the flag is set.
class TNSSortedCollection : public TNSCollection {
  public:
    TNSSortedCollection(int aLimit, int aDelta) : TNSCollection(aLimit, aDelta), duplicates(False)
    {
    }
    virtual Boolean search(void *key, int &index);
    int indexOf(void *item) override;
    int insert(void *item) override;

    Boolean duplicates;
    virtual void *keyOf(void *item) { return item; }

  protected:
    TNSSortedCollection() : duplicates(False) {}
    virtual int compare(void *key1, void *key2) = 0;
};
#endif

#if defined(Uses_TCollection) && !defined(TVISION_CLASS_TCollection)
#define TVISION_CLASS_TCollection
// Collections that own (delete) their items.
class TCollection : public TNSCollection {
  public:
    TCollection(int aLimit, int aDelta) : TNSCollection(aLimit, aDelta) {}
};
#endif

#if defined(Uses_TSortedCollection) && !defined(TVISION_CLASS_TSortedCollection)
#define TVISION_CLASS_TSortedCollection
// A sorted collection that owns its items.
class TSortedCollection : public TNSSortedCollection {
  public:
    TSortedCollection(int aLimit, int aDelta) : TNSSortedCollection(aLimit, aDelta) {}
};
#endif

#if defined(Uses_TStringCollection) && !defined(TVISION_CLASS_TStringCollection)
#define TVISION_CLASS_TStringCollection
// Sorted strings (char arrays made with newStr), compared with strcmp.
class TStringCollection : public TSortedCollection {
  public:
    TStringCollection(short aLimit, short aDelta) : TSortedCollection(aLimit, aDelta) {}
    ~TStringCollection() override { freeAll(); }

  private:
    int compare(void *key1, void *key2) override;
    void freeItem(void *item) override;
};
#endif
