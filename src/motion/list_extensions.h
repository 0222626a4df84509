#pragma once
// A list used as a stack whose top is the front: Push puts an item at index 0,
// Peek reads index 0 and Pop reads and removes it. Peek and Pop on an empty
// list throw the engine's OutOfRangeError.
#include "platform/core/checked_list.h"

class ListExtensions {
  public:
    template <class T>
    static void Push(engine::CheckedList<T>& list, T item) {
        list.Insert(0, std::move(item));
    }
    template <class T>
    static T& Peek(engine::CheckedList<T>& list) {
        return list[0];
    }
    template <class T>
    static T Pop(engine::CheckedList<T>& list) {
        T top = std::move(list[0]);
        list.RemoveAt(0);
        return top;
    }
};
