#pragma once
#include <functional>
#include <memory>

#include "platform/Element.h"
#include "platform/Sequence.h"

namespace platform::rx {

// A receiver of values with a completion signal, as the reactive-events layer hands them out.
template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void()> onCompleted;
    std::function<void(std::exception_ptr)> onError;

    void next(const T& v) const {
        if (onNext) onNext(v);
    }
    void completed() const {
        if (onCompleted) onCompleted();
    }
};

// An observable made from a timed sequence: subscribing starts the sequence on an element and
// hands it the observer.
template <class T>
class Observable {
public:
    using Factory = std::function<Sequence(std::shared_ptr<Observer<T>>)>;
    explicit Observable(Factory f) : factory_(std::move(f)) {}

    SequenceHandle subscribe(Component& on, Observer<T> observer) const {
        auto shared = std::make_shared<Observer<T>>(std::move(observer));
        return on.startSequence(factory_(shared));
    }

private:
    Factory factory_;
};

template <class T>
Observable<T> fromSequence(typename Observable<T>::Factory f) {
    return Observable<T>(std::move(f));
}

}  // namespace platform::rx
