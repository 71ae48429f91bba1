/*
 * Composes and inverts the affine transforms that nodes use to map points between their own, their
 * parent's and world space.
 */
#include "hostkit/scene/Geometry.h"

#include <cmath>

namespace hostkit {

Affine Affine::after(const Affine& in) const {
    Affine r;
    r.a = a * in.a + c * in.b;
    r.b = b * in.a + d * in.b;
    r.c = a * in.c + c * in.d;
    r.d = b * in.c + d * in.d;
    r.tx = a * in.tx + c * in.ty + tx;
    r.ty = b * in.tx + d * in.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    Affine r;
    if (std::fabs(det) < 1e-12f)
        return Affine{0, 0, 0, 0, 0, 0}; // a node scaled to 0 maps everything to its origin
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse translation undoes the offset: a scale of 2 with tx 10 gives a 0.5 and tx -5.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

} // namespace hostkit
