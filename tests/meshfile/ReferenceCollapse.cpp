/*
 * Computes the expected collapse sequence by direct search. Each face gets a unit plane, and each
 * corner pair gets one edge with up to two faces, found by linear search. Each vertex gets the
 * list of faces that use it. The loop takes the cheapest queued edge and merges its endpoint r
 * into s: it renames r in faces and edges, mends the two dying faces' sides, and re-costs the
 * edges around s. It places the two removed faces at the front of the output and the record at the
 * front of pending. Faces never removed go in front of all of these, and record face indices are
 * then mapped to output positions.
 */
#include "ReferenceCollapse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <list>

namespace fx::test {
namespace {

// Marks a missing face, edge or side.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Holds a unit normal and an offset, so normal·point + d is the signed distance.
struct Plane {
    float x, y, z, d;
};

// r and s start as the lower and higher vertex index. f1 is the first face seen on the edge and f2
// the second; a third face overwrites f2.
struct Edge {
    std::uint32_t r, s, f1, f2;
    float cost;
};

// The cross product of two sides, scaled to length one, gives the normal. The plane is set through
// corner a.
Plane PlaneOf(const std::vector<Point3>& p, const Face& f) {
    const Point3 a = p[f.a], b = p[f.b], c = p[f.c];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy;
    const float ny = uz * vx - ux * vz;
    const float nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated comparison also catches NaN. A zero plane gives both distances as zero, so it
    // adds nothing to any cost.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0, 0, 0, 0};
    Plane plane{nx / length, ny / length, nz / length, 0};
    plane.d = -(plane.x * a.x + plane.y * a.y + plane.z * a.z);
    return plane;
}

void RemoveAll(std::vector<std::uint32_t>& list, std::uint32_t value) {
    // Erase-remove deletes every copy of the value, not just the first.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

struct State {
    std::vector<Point3> p;
    // ring[v] == v is required of both endpoints before an edge may collapse.
    std::vector<std::uint32_t> ring;
    std::vector<Face> faces;  // the working face list
    std::vector<Plane> planes;
    std::vector<Edge> edges;
    // sides[f][k] is the edge between corners k and k + 1 of face f.
    std::vector<std::array<std::uint32_t, 3>> sides;
    std::vector<std::vector<std::uint32_t>> vertexFaces;
    std::list<std::uint32_t> queue;
    // An entry is valid only while queued[e] is true.
    std::vector<std::list<std::uint32_t>::iterator> entry;
    std::vector<bool> queued;

    // Sums over the faces at s the squared difference between the distances of r and s to each
    // face's plane. For the plane z = 0, with r at z = 2 and s at z = 0, t is 2 and the cost is 4.
    float Cost(std::uint32_t e) const {
        const Point3 r = p[edges[e].r], s = p[edges[e].s];
        float cost = 0.0f;
        for (std::uint32_t h : vertexFaces[edges[e].s]) {
            const Plane& n = planes[h];
            const float t = (n.x * r.x + n.y * r.y + n.z * r.z + n.d) - (n.x * s.x + n.y * s.y + n.z * s.z + n.d);
            cost += t * t;
        }
        // NaN is mapped to infinity so that such an edge still sorts after all finite ones.
        return std::isnan(cost) ? std::numeric_limits<float>::infinity() : cost;
    }

    // Inserts before the first edge whose cost is not lower, so an edge joins in front of equal
    // costs. With costs [1, 3, 3], a new 3 goes to position 1.
    void Insert(std::uint32_t e) {
        auto it = queue.begin();
        while (it != queue.end() && edges[*it].cost < edges[e].cost) ++it;
        entry[e] = queue.insert(it, e);
        queued[e] = true;
    }

    void Remove(std::uint32_t e) {
        // Does nothing for an edge already out of the queue, so callers may remove twice.
        if (!queued[e]) return;
        queue.erase(entry[e]);
        queued[e] = false;
    }

    std::uint32_t SideIndex(std::uint32_t f, std::uint32_t e) const {
        for (std::uint32_t k = 0; k < 3; ++k)
            if (sides[f][k] == e) return k;
        return kNone;
    }

    // Face f is vanishing with edge e. Its other two sides, ea and eb, now join the same two
    // vertices and become one edge, eb. The neighbour g across ea now points at eb, ea leaves the
    // queue, and eb takes g in place of f. An eb left with no face is dropped from the queue. This
    // must run after r has been renamed to s.
    void Mend(std::uint32_t f, std::uint32_t e) {
        const std::uint32_t k = SideIndex(f, e);
        if (k == kNone) return;
        const std::uint32_t ea = sides[f][(k + 1) % 3];
        const std::uint32_t eb = sides[f][(k + 2) % 3];
        const std::uint32_t g = edges[ea].f1 == f ? edges[ea].f2 : edges[ea].f1;
        if (g != kNone)
            for (std::uint32_t& side : sides[g])
                if (side == ea) side = eb;
        Remove(ea);
        if (edges[eb].f1 == f) edges[eb].f1 = g;
        if (edges[eb].f2 == f) edges[eb].f2 = g;
        if (edges[eb].f1 == kNone && edges[eb].f2 == kNone) Remove(eb);
    }
};

}  // namespace

ReferenceResult ReferenceBuild(std::span<const Point3> positions, std::span<const std::uint32_t> rings,
                               std::span<const Face> faces) {
    State st;
    st.p.assign(positions.begin(), positions.end());
    st.ring.assign(rings.begin(), rings.end());
    st.faces.assign(faces.begin(), faces.end());
    // The output lists faces as they were given, not with the renamed corners of the working list.
    const std::vector<Face> initial = st.faces;
    const auto F = static_cast<std::uint32_t>(faces.size());
    st.planes.resize(F);
    st.sides.resize(F);
    st.vertexFaces.resize(positions.size());
    std::vector<bool> emitted(F, false);
    std::vector<std::uint32_t> newPosition(F, kNone);
    std::vector<Face> output;
    ReferenceResult result;

    for (std::uint32_t f = 0; f < F; ++f) {
        const Face face = st.faces[f];
        st.planes[f] = PlaneOf(st.p, face);
        const std::uint32_t corner[3] = {face.a, face.b, face.c};
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t a = corner[k], b = corner[(k + 1) % 3];
            // Ordering the endpoints makes both directions of a side find the same edge.
            const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
            std::uint32_t found = kNone;
            for (std::uint32_t e = 0; e < st.edges.size(); ++e) {
                if (st.edges[e].r == lo && st.edges[e].s == hi) {
                    found = e;
                    break;
                }
            }
            if (found != kNone) {
                st.sides[f][k] = found;
                st.edges[found].f2 = f;
            } else {
                // The cost is filled in later, once every face at each vertex is known.
                st.edges.push_back({lo, hi, f, kNone, 0.0f});
                st.sides[f][k] = static_cast<std::uint32_t>(st.edges.size() - 1);
            }
        }
        for (std::uint32_t v : corner) st.vertexFaces[v].push_back(f);
    }

    st.entry.resize(st.edges.size());
    st.queued.assign(st.edges.size(), false);
    // Costs are computed only after the loop has filled every vertex's face list.
    for (std::uint32_t e = 0; e < st.edges.size(); ++e) st.edges[e].cost = st.Cost(e);
    // Inserting after all costs are set lets each insert compare against real costs.
    for (std::uint32_t e = 0; e < st.edges.size(); ++e) st.Insert(e);

    // Removed faces take slots counting down from F, so the first collapse's faces end up last in
    // the output.
    std::uint32_t nextSlot = F;
    while (!st.queue.empty()) {
        const std::uint32_t e = st.queue.front();
        st.Remove(e);
        const std::uint32_t r = st.edges[e].r, s = st.edges[e].s;
        const std::uint32_t f1 = st.edges[e].f1, f2 = st.edges[e].f2;
        // An edge with fewer than two faces borders the surface; it has already left the queue and
        // is dropped.
        if (f1 == kNone || f2 == kNone) continue;
        // r equals s once renaming has joined both ends of an edge.
        if (st.ring[r] != r || st.ring[s] != s || r == s) continue;
        // Input outside the two-faces-per-edge rule: skip what would not remove
        // exactly two distinct live faces.
        if (f1 == f2 || emitted[f1] || emitted[f2]) continue;
        // Both faces must still list this edge, or a Mend has already redirected it.
        if (st.SideIndex(f1, e) == kNone || st.SideIndex(f2, e) == kNone) continue;

        // Renames r to s in every face at r and in those faces' edges. Fields keep their places,
        // so a renamed edge may hold an r greater than its s, and a later pop removes whatever
        // sits in r.
        for (std::uint32_t g : st.vertexFaces[r]) {
            Face& face = st.faces[g];
            if (face.a == r) face.a = s;
            if (face.b == r) face.b = s;
            if (face.c == r) face.c = s;
            for (std::uint32_t side : st.sides[g]) {
                if (st.edges[side].r == r) st.edges[side].r = s;
                if (st.edges[side].s == r) st.edges[side].s = s;
            }
        }
        // s drops the two dying faces and gains r's other faces.
        RemoveAll(st.vertexFaces[s], f1);
        RemoveAll(st.vertexFaces[s], f2);
        for (std::uint32_t g : st.vertexFaces[r])
            if (g != f1 && g != f2) st.vertexFaces[s].push_back(g);
        // The third corner of each dying face stops listing it.
        for (std::uint32_t f : {f1, f2}) {
            const Face face = st.faces[f];
            for (std::uint32_t w : {face.a, face.b, face.c})
                if (w != r && w != s) RemoveAll(st.vertexFaces[w], f);
        }
        st.Mend(f1, e);
        st.Mend(f2, e);
        // Faces that now use s have a corner at a new position, so their planes change.
        for (std::uint32_t h : st.vertexFaces[s]) st.planes[h] = PlaneOf(st.p, st.faces[h]);
        for (std::uint32_t h : st.vertexFaces[s]) {
            for (std::uint32_t side : st.sides[h]) {
                // Only edges still queued are re-costed; removing and inserting again puts each
                // back in order.
                if (!st.queued[side]) continue;
                st.edges[side].cost = st.Cost(side);
                st.Remove(side);
                st.Insert(side);
            }
        }
        for (std::uint32_t f : {f1, f2}) {
            if (emitted[f]) continue;
            output.insert(output.begin(), initial[f]);
            emitted[f] = true;
            newPosition[f] = nextSlot - 1;
            --nextSlot;
        }
        // r's face list is never cleared, so it still names the faces that were renamed, which a
        // split must rename back.
        ReferenceRecord record{r, s, {}};
        for (std::uint32_t g : st.vertexFaces[r])
            if (!emitted[g]) record.faces.push_back(g);
        result.pending.insert(result.pending.begin(), record);
    }

    // Faces never removed fill the slots below nextSlot, in reverse input order, in front of all
    // removed faces.
    std::uint32_t slot = nextSlot;
    for (std::uint32_t f = 0; f < F; ++f) {
        if (emitted[f]) continue;
        output.insert(output.begin(), initial[f]);
        newPosition[f] = --slot;
    }
    // Record faces hold input indices until here, where they become output positions.
    for (ReferenceRecord& record : result.pending)
        for (std::uint32_t& f : record.faces) f = newPosition[f];
    result.faces = output;
    // This equals the number of faces that no collapse removes.
    result.nextSlot = nextSlot;
    return result;
}

}  // namespace fx::test
