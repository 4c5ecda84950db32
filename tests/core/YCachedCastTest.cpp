// A remembered cast answers what dynamic_cast answers, whatever order the classes come in.

#include "core/YCachedCast.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Shape {
    virtual ~Shape() = default;
    int shapeField = 1;
};
struct Valued {
    virtual ~Valued() = default;
    int value = 0;
};
struct Named {
    virtual ~Named() = default;
    int name = 0;
};
// The interfaces sit at different distances from the Shape part in each class.
struct Plain : Shape {};
struct ValuedShape : Shape, Valued {};
struct NamedValuedShape : Named, Shape, Valued {};
struct Deeper : NamedValuedShape {
    int more = 0;
};
struct OnlyNamed : Shape, Named {};
struct SharedValued : virtual Shape, Valued {};
struct BothSharing : SharedValued, virtual Named {};

} // namespace

TEST(YCachedCast, AnswersAsDynamicCastOverEveryOrderOfClassesAndConstness) {
    Plain plain;
    ValuedShape valued;
    NamedValuedShape named;
    Deeper deeper;
    OnlyNamed onlyNamed;
    SharedValued shared;
    BothSharing both;
    // More classes than the remembered ones, each met again after others took its place.
    const std::vector<Shape*> shapes{&plain,  &valued, &named, &deeper, &onlyNamed, &shared,
                                     &both,   &deeper, &valued, &plain, &both,      &named,
                                     &shared, &valued, &valued, &onlyNamed, nullptr, &deeper};
    for (int round = 0; round < 3; ++round)
        for (Shape* shape : shapes) {
            SCOPED_TRACE(shape ? typeid(*shape).name() : "null");
            EXPECT_EQ(CachedCast<Valued>(shape), dynamic_cast<Valued*>(shape));
            EXPECT_EQ(CachedCast<Named>(shape), dynamic_cast<Named*>(shape));
            const Shape* constant = shape;
            EXPECT_EQ(CachedCast<const Valued>(constant), dynamic_cast<const Valued*>(constant));
            EXPECT_EQ(CachedCast<const Deeper>(constant), dynamic_cast<const Deeper*>(constant));
        }
    // Two objects of one class: the remembered distance lands on each one's own part.
    Deeper other;
    other.value = 7;
    deeper.value = 3;
    EXPECT_EQ(CachedCast<Valued>(static_cast<Shape*>(&deeper))->value, 3);
    EXPECT_EQ(CachedCast<Valued>(static_cast<Shape*>(&other))->value, 7);
}
