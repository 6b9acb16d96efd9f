/*
 * Keeps the current observer pointer non-null by falling back to nobody, which setLinkObserver
 * reports as nullptr.
 */
#include "link/link_observer.h"

namespace {

LinkObserver nobody;
LinkObserver *current = &nobody;

}  // namespace

LinkObserver *setLinkObserver(LinkObserver *observer)
{
    LinkObserver *previous = current == &nobody ? nullptr : current;
    current = observer ? observer : &nobody;
    return previous;
}

LinkObserver &linkObserver() { return *current; }
