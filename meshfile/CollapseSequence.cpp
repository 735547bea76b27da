#include "CollapseSequence.h"

#include "PlaneFan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace fx {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Sequence numbers are 32 bits: the at most 3 F edges numbered first plus
// the at most 9 F renumberings of one collapse (the three sides of each face
// listed around its two ends, at most 3 F entries) fit below 2^32 - 1.
constexpr std::size_t kMaxFaces = (std::size_t{kNone} - 1) / 12;
static_assert(kMaxFaces * 12 < kNone);

// What a collapse reads and writes together of an edge and of a face, each
// in one record: the greedy order jumps across the mesh (on a sphere, from
// ring to ring), so a collapse touches a few scattered edges and faces, and
// one cache line each beats one per array. What other paths read on their
// own (the queue's sequence numbers, the face planes that costs read, lazy
// keys) lives in dense arrays apart.
struct Edge {
    std::uint32_t r, s;    // r is removed by a collapse of the edge, s kept
    std::uint32_t f1, f2;  // kNone on a missing side
};
static_assert(sizeof(Edge) == 16);

struct FaceState {
    std::uint32_t corner[3];  // as collapses renamed them
    std::uint32_t side[3];    // side k joins corner k and corner (k + 1) mod 3
    std::uint32_t emitted;    // 1 once the face vanished
};

Plane FacePlane(const Point3* p, std::uint32_t ia, std::uint32_t ib, std::uint32_t ic) {
    const Point3 a = p[ia], b = p[ib], c = p[ic];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    float nx = uy * vz - uz * vy;
    float ny = uz * vx - ux * vz;
    float nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Collinear corners (or overflow): no plane, so costs stay finite.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f, 0.0f};
    nx /= length;
    ny /= length;
    nz /= length;
    return {nx, ny, nz, -(nx * a.x + ny * a.y + nz * a.z)};
}

// Edges ordered by ascending cost; among equal costs the edge inserted last
// comes first. Every (re)insertion takes a new, larger sequence number, so the
// key (cost, -sequence) reproduces exactly the order that inserting each edge
// in front of the first entry of equal or larger cost gives a sorted list.
// Costs are never negative nor NaN, so their bit patterns order like the values.
//
// Requeuing an edge appends an entry and leaves the old one behind: an entry
// counts only while its sequence number is its edge's.
// Entries wait unsorted in buckets by the top bits of their cost; only the
// entries of the lowest buckets reached so far are kept in a heap. A requeue
// is thus an append to a bucket's end, which stays in cache, and the stale
// entries are sorted out when their bucket is reached, reading their edges'
// sequence numbers independently of each other; a heap over every edge would
// instead chase scattered nodes on every requeue.
class EdgeQueue {
public:
    static constexpr std::uint32_t kOut = ~std::uint32_t{0};

    // Queues edges 0 .. costs.size() - 1 in that order; sequence numbers stay
    // below sequenceLimit (at most kOut), costs.size() at most that.
    EdgeQueue(std::span<const float> costs, std::uint32_t sequenceLimit)
        : sequences_(costs.size()), buckets_(kBuckets, Bucket{kNone, 0}), occupied_(kBuckets / 64),
          edgeCount_(costs.size()), purgeAt_(2 * costs.size() + 1024), sequenceLimit_(sequenceLimit) {
        for (std::uint32_t e = 0; e < costs.size(); ++e) {
            sequences_[e] = e;
            Push(e, costs[e]);
        }
        sequence_ = static_cast<std::uint32_t>(costs.size());
    }

    bool Contains(std::uint32_t edge) const { return sequences_[edge] != kOut; }
    // The sequence number of the edge's key; kOut when out.
    std::uint32_t Sequence(std::uint32_t edge) const { return sequences_[edge]; }

    // The queued edge with the least key; kNone when the queue is empty.
    std::uint32_t Front() {
        for (;;) {
            while (!heap_.empty()) {
                if (Current(heap_.front())) return heap_.front().edge;
                PopHeap();
            }
            if (!LoadNextBucket()) return kNone;
        }
    }

    // Takes the front edge out.
    void PopFront() {
        sequences_[heap_.front().edge] = kOut;
        PopHeap();
    }

    // Gives the front edge a cost not below its current one, keeping its
    // sequence number.
    void RaiseFront(float cost) {
        const std::uint32_t edge = heap_.front().edge;
        PopHeap();
        Push(edge, cost);
    }

    void Remove(std::uint32_t edge) { sequences_[edge] = kOut; }

    // Takes a queued edge out and inserts it again now, its key to follow
    // (Push): the edge takes the next sequence number.
    void Renumber(std::uint32_t edge) { sequences_[edge] = sequence_++; }
    // The sequence number the next Renumber gives.
    std::uint32_t NextSequence() const { return sequence_; }
    // Whether `renumbers` more Renumber calls keep below the limit, after
    // numbering the queued edges afresh if needed.
    bool MakeRoom(std::uint64_t renumbers) {
        if (sequence_ + renumbers <= sequenceLimit_) return true;
        Compact();
        return sequence_ + renumbers <= sequenceLimit_;
    }

    // Enters the key (cost, the edge's sequence number) of a renumbered edge.
    void Push(std::uint32_t edge, float cost) {
        const Entry entry{sequences_[edge], std::bit_cast<std::uint32_t>(cost), edge};
        const std::uint32_t bucket = entry.cost >> kBucketShift;
        if (bucket >= nextBucket_) {
            Bucket& b = buckets_[bucket];
            if (b.head != kNone && b.count < Chunk::kRoom && waiting_ + 1 < purgeAt_) [[likely]] {
                chunks_[b.head]->entries[b.count++] = entry;
                ++waiting_;
                return;
            }
        }
        PushRarely(entry, bucket);
    }

private:
    struct Entry {
        std::uint32_t sequence;
        std::uint32_t cost;  // bits of a non-negative float
        std::uint32_t edge;
    };
    static_assert(sizeof(Entry) == 12);
    // A bucket is a chain of chunks, the newest first; chunks freed when a
    // bucket is loaded are reused, so the memory in use follows the waiting
    // entries and stays warm.
    struct Chunk {
        static constexpr std::uint32_t kRoom = 340;  // a chunk of 4088 bytes
        std::uint32_t next;   // older chunk of the same bucket, kNone at the end
        std::uint32_t count;  // entries held, except in a bucket's newest chunk
        Entry entries[kRoom];
    };
    // The bucket's newest chunk and its number of entries, kept apart from
    // the chunks so that appending reads no chunk header.
    struct Bucket {
        std::uint32_t head;  // kNone when empty
        std::uint32_t count;
    };
    // Buckets by the sign-free top 15 bits: exponent and 7 bits of mantissa,
    // so a bucket spans under 1 % of its costs.
    static constexpr unsigned kBucketShift = 16;
    static constexpr std::size_t kBuckets = std::size_t{1} << (32 - kBucketShift);

    // Heap order for the standard heap functions, whose front is the greatest.
    static bool After(const Entry& a, const Entry& b) {
        return b.cost < a.cost || (b.cost == a.cost && b.sequence > a.sequence);
    }

    bool Current(const Entry& entry) const { return sequences_[entry.edge] == entry.sequence; }

    // Push into the heap, or into a bucket without room in its newest chunk.
    [[gnu::noinline]] void PushRarely(const Entry& entry, std::uint32_t bucket) {
        if (bucket < nextBucket_) {
            heap_.push_back(entry);
            std::push_heap(heap_.begin(), heap_.end(), After);
            return;
        }
        Bucket& b = buckets_[bucket];
        if (b.head == kNone || b.count == Chunk::kRoom) {
            if (b.head != kNone) SealHead(b);
            const std::uint32_t fresh = NewChunk();
            chunks_[fresh]->next = b.head;
            b = {fresh, 0};
        }
        chunks_[b.head]->entries[b.count++] = entry;
        occupied_[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
        if (++waiting_ >= purgeAt_) Sweep([this](Entry& waiting) { return Current(waiting); });
    }

    void PopHeap() {
        std::pop_heap(heap_.begin(), heap_.end(), After);
        heap_.pop_back();
    }

    // Moves the current entries of the lowest waiting bucket into the heap.
    bool LoadNextBucket() {
        std::size_t word = nextBucket_ / 64;
        if (word >= occupied_.size()) return false;
        std::uint64_t bits = occupied_[word] & (~std::uint64_t{0} << (nextBucket_ % 64));
        while (bits == 0) {
            if (++word == occupied_.size()) return false;
            bits = occupied_[word];
        }
        const std::size_t bucket = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        occupied_[word] &= ~(std::uint64_t{1} << (bucket % 64));
        for (std::uint32_t c = SealHead(buckets_[bucket]); c != kNone;) {
            const Chunk& chunk = *chunks_[c];
            waiting_ -= chunk.count;
            for (std::uint32_t i = 0; i < chunk.count; ++i)
                if (Current(chunk.entries[i])) heap_.push_back(chunk.entries[i]);
            freeChunks_.push_back(c);
            c = chunk.next;
        }
        buckets_[bucket] = {kNone, 0};
        std::make_heap(heap_.begin(), heap_.end(), After);
        nextBucket_ = static_cast<std::uint32_t>(bucket + 1);
        return true;
    }

    // Numbers the queued edges 0, 1, ... in the order of their sequence
    // numbers and drops every stale entry; keys keep their order.
    void Compact() {
        std::vector<std::uint32_t> queued;
        for (std::uint32_t e = 0; e < sequences_.size(); ++e)
            if (sequences_[e] != kOut) queued.push_back(e);
        std::sort(queued.begin(), queued.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return sequences_[a] < sequences_[b]; });
        std::vector<std::uint32_t> renumbered(sequences_.size(), kOut);
        for (std::uint32_t i = 0; i < queued.size(); ++i) renumbered[queued[i]] = i;
        const auto keep = [&](Entry& entry) {
            if (!Current(entry)) return false;
            entry.sequence = renumbered[entry.edge];
            return true;
        };
        std::size_t kept = 0;
        for (Entry& entry : heap_)
            if (keep(entry)) heap_[kept++] = entry;
        heap_.resize(kept);
        std::make_heap(heap_.begin(), heap_.end(), After);
        Sweep(keep);
        sequences_ = std::move(renumbered);
        sequence_ = static_cast<std::uint32_t>(queued.size());
    }

    // Keeps the entries of every waiting bucket that `keep` accepts (it may
    // rewrite them) and drops the rest: with the stale entries dropped, the
    // entries kept stay within a few times the number of edges.
    template <class Keep>
    void Sweep(Keep keep) {
        waiting_ = 0;
        for (std::size_t word = 0; word < occupied_.size(); ++word) {
            for (std::uint64_t bits = occupied_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t bucket = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                // Current entries are packed towards the head of the chain;
                // the chunks emptied at its end are freed.
                Bucket& b = buckets_[bucket];
                std::uint32_t to = SealHead(b);
                std::uint32_t kept = 0;
                for (std::uint32_t from = to; from != kNone; from = chunks_[from]->next) {
                    Chunk& source = *chunks_[from];
                    for (std::uint32_t i = 0; i < source.count; ++i) {
                        if (!keep(source.entries[i])) continue;
                        if (kept == Chunk::kRoom) {
                            chunks_[to]->count = kept;
                            to = chunks_[to]->next;
                            kept = 0;
                        }
                        chunks_[to]->entries[kept++] = source.entries[i];
                        ++waiting_;
                    }
                }
                // `to` is at or before every chunk read so far, so nothing
                // unread was overwritten.
                chunks_[to]->count = kept;
                for (std::uint32_t c = chunks_[to]->next; c != kNone; c = chunks_[c]->next) freeChunks_.push_back(c);
                chunks_[to]->next = kNone;
                b.count = chunks_[b.head]->count;
                if (kept == 0 && to == b.head) {
                    freeChunks_.push_back(to);
                    b = {kNone, 0};
                    occupied_[word] &= ~(std::uint64_t{1} << (bucket % 64));
                }
            }
        }
        purgeAt_ = waiting_ + edgeCount_ + 1024;
    }

    // Writes a non-empty bucket's count into its newest chunk, so that every
    // chunk of the chain holds its own count; returns that chunk.
    std::uint32_t SealHead(const Bucket& bucket) {
        chunks_[bucket.head]->count = bucket.count;
        return bucket.head;
    }

    std::uint32_t NewChunk() {
        std::uint32_t c;
        if (freeChunks_.empty()) {
            c = static_cast<std::uint32_t>(chunks_.size());
            chunks_.push_back(std::make_unique_for_overwrite<Chunk>());
        } else {
            c = freeChunks_.back();
            freeChunks_.pop_back();
        }
        chunks_[c]->count = 0;
        return c;
    }

    // Per edge, in one dense array of its own: the stale-entry checks read it
    // at random, for every entry of a bucket.
    std::vector<std::uint32_t> sequences_;
    std::vector<Entry> heap_;                  // entries of the buckets below nextBucket_
    std::vector<Bucket> buckets_;              // from nextBucket_ on
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::uint32_t> freeChunks_;
    std::vector<std::uint64_t> occupied_;      // a bit per non-empty bucket
    std::uint32_t nextBucket_ = 0;
    std::size_t edgeCount_;
    std::size_t waiting_ = 0;                  // entries in buckets, stale ones included
    std::size_t purgeAt_;
    std::uint32_t sequenceLimit_;
    std::uint32_t sequence_ = 0;
};

// Per-vertex lists of face indices in one pool. A list that outgrows its room
// moves to the end of the pool with twice the room; lists are never freed, as
// a removed vertex keeps its list.
class VertexFaces {
public:
    VertexFaces(std::size_t vertexCount, std::span<const Face> faces)
        : lists_(vertexCount, List{0, 0, 0}) {
        for (const Face& f : faces) {
            ++lists_[f.a].room;
            ++lists_[f.b].room;
            ++lists_[f.c].room;
        }
        std::uint32_t offset = 0;
        for (List& list : lists_) {
            list.start = offset;
            offset += list.room;
        }
        pool_.resize(offset);
        pool_.reserve(offset + offset / 2);
        for (std::uint32_t f = 0; f < faces.size(); ++f) {
            Push(faces[f].a, f);
            Push(faces[f].b, f);
            Push(faces[f].c, f);
        }
    }

    std::size_t VertexCount() const { return lists_.size(); }

    std::span<const std::uint32_t> operator[](std::uint32_t v) const {
        return {pool_.data() + lists_[v].start, lists_[v].size};
    }

    // Removes every occurrence of f1 and f2, keeping the order of the rest.
    void Remove(std::uint32_t v, std::uint32_t f1, std::uint32_t f2) {
        List& list = lists_[v];
        std::uint32_t* first = pool_.data() + list.start;
        std::uint32_t* last = std::remove_if(first, first + list.size,
                                             [&](std::uint32_t f) { return f == f1 || f == f2; });
        list.size = static_cast<std::uint32_t>(last - first);
    }

    // Appends every face of `from` that `keep` accepts to the list of `to`.
    template <class Keep>
    void AppendFrom(std::uint32_t to, std::uint32_t from, Keep keep) {
        std::uint32_t count = 0;
        for (std::uint32_t f : (*this)[from]) count += keep(f) ? 1u : 0u;
        if (count == 0) return;
        if (lists_[to].size + count > lists_[to].room)
            Move(to, std::max(lists_[to].room * 2, lists_[to].size + count));
        const List& source = lists_[from];
        List& target = lists_[to];
        std::uint32_t* out = pool_.data() + target.start + target.size;
        for (std::uint32_t i = 0; i < source.size; ++i)
            if (keep(pool_[source.start + i])) *out++ = pool_[source.start + i];
        target.size += count;
    }

private:
    void Push(std::uint32_t v, std::uint32_t f) { pool_[lists_[v].start + lists_[v].size++] = f; }

    void Move(std::uint32_t v, std::uint32_t room) {
        const std::size_t start = pool_.size();
        pool_.resize(start + room);
        List& list = lists_[v];
        std::copy_n(pool_.begin() + list.start, list.size, pool_.begin() + static_cast<std::ptrdiff_t>(start));
        list.start = static_cast<std::uint32_t>(start);
        list.room = room;
    }

    std::vector<std::uint32_t> pool_;
    struct List {
        std::uint32_t start, size, room;  // in pool_
    };
    std::vector<List> lists_;
};

class Builder {
public:
    Builder(std::span<const Point3> positions, std::span<const std::uint32_t> rings,
            std::span<const Face> faces)
        : p_(positions.data()), rings_(rings), initial_(faces), faces_(faces.size()), planes_(faces.size()),
          newPosition_(faces.size(), kNone), vertexFaces_(positions.size(), faces) {}

    CollapseSequence Run(std::uint32_t sequenceLimit);

private:
    // The exact cost of e now (the float sum over the faces around its kept
    // end, in list order; see PlaneFan::Cost).
    float Cost(std::uint32_t e) const {
        const Edge& edge = edges_[e];
        const Point3 r = p_[edge.r], s = p_[edge.s];
        float cost = 0.0f;
        for (std::uint32_t h : vertexFaces_[edge.s]) {
            const Plane& n = planes_[h];
            const float t = SignedDistance(n, r) - SignedDistance(n, s);
            cost += t * t;
        }
        return std::isnan(cost) ? std::numeric_limits<float>::infinity() : cost;
    }

    void NumberEdges();
    void RequeueKeptAt(std::uint32_t s, EdgeQueue& queue);
    // Takes an edge out of the queue, and its frozen fan with it.
    void Dequeue(std::uint32_t e, EdgeQueue& queue);
    void ReleaseFan(std::uint32_t e) {
        if (IsLazy(e)) [[unlikely]] ReleaseLazyFan(e);
    }
    void ReleaseLazyFan(std::uint32_t e);

    std::uint32_t SideOf(std::uint32_t face, std::uint32_t edge) const {
        for (std::uint32_t k = 0; k < 3; ++k)
            if (faces_[face].side[k] == edge) return k;
        return kNone;
    }

    // Whether collapsing e removes exactly two distinct live faces that both
    // have e as a side; input breaking the two-faces-per-edge rule may not.
    bool Collapsible(std::uint32_t e) const {
        const Edge& edge = edges_[e];
        if (edge.f1 == kNone || edge.f2 == kNone) return false;
        if (rings_[edge.r] != edge.r || rings_[edge.s] != edge.s || edge.r == edge.s) return false;
        return edge.f1 != edge.f2 && !faces_[edge.f1].emitted && !faces_[edge.f2].emitted &&
               SideOf(edge.f1, e) != kNone && SideOf(edge.f2, e) != kNone;
    }

    void Collapse(std::uint32_t e, EdgeQueue& queue);
    void MendSides(std::uint32_t face, std::uint32_t e, EdgeQueue& queue);
    void Emit(std::uint32_t face);

    const Point3* p_;
    std::span<const std::uint32_t> rings_;
    std::span<const Face> initial_;
    std::vector<FaceState> faces_;
    std::vector<Plane> planes_;  // per face, apart: costs read nothing else of a face
    std::vector<Edge> edges_;
    std::vector<std::uint32_t> newPosition_;
    VertexFaces vertexFaces_;
    std::vector<std::uint32_t> touched_;  // edges requeued by this collapse
    std::vector<std::uint32_t> keptAtS_;  // touched edges whose kept end is s
    std::vector<Point3> removedAtS_;      // their removed ends' positions
    std::vector<float> batchCosts_;
    std::vector<Plane> aroundS_;          // planes of the faces around s, in list order
    // Lazy keys. An edge requeued around a vertex with many faces is keyed by
    // a lower bound of its cost; its exact cost, which reads the planes around
    // its kept end as they were at that requeue, is computed from a frozen
    // copy of them only if the edge reaches the front. lazyBits_ marks the
    // edges so keyed, a bit per edge that stays in cache as every requeue
    // reads it; lazy_[e] names the copy and the removed end at that requeue.
    // fanUsers_ counts the queued edges keyed on each fan; fans with none are
    // reused.
    struct LazyKey {
        std::uint32_t fan;
        std::uint32_t removed;
    };
    bool IsLazy(std::uint32_t e) const { return (lazyBits_[e / 64] >> (e % 64)) & 1u; }
    std::vector<std::uint64_t> lazyBits_;
    std::vector<LazyKey> lazy_;
    std::vector<PlaneFan> fans_;
    std::vector<std::uint32_t> fanUsers_;
    std::vector<std::uint32_t> freeFans_;
    std::uint32_t nextSlot_ = 0;
    CollapseSequence out_;
};

void Builder::MendSides(std::uint32_t face, std::uint32_t e, EdgeQueue& queue) {
    const std::uint32_t k = SideOf(face, e);
    // Mending the first face can take e off the second one only when a face
    // repeats a corner; its sides are then left alone.
    if (k == kNone) return;
    const std::uint32_t ea = faces_[face].side[(k + 1) % 3];
    const std::uint32_t eb = faces_[face].side[(k + 2) % 3];
    // ea and eb now join the same two vertices: ea goes, eb takes ea's other face.
    const std::uint32_t g = edges_[ea].f1 == face ? edges_[ea].f2 : edges_[ea].f1;
    if (g != kNone)
        for (std::uint32_t side = 0; side < 3; ++side)
            if (faces_[g].side[side] == ea) faces_[g].side[side] = eb;
    Dequeue(ea, queue);
    Edge& b = edges_[eb];
    if (b.f1 == face) b.f1 = g;
    if (b.f2 == face) b.f2 = g;
    if (b.f1 == kNone && b.f2 == kNone) Dequeue(eb, queue);
}

void Builder::ReleaseLazyFan(std::uint32_t e) {
    const std::uint32_t fan = lazy_[e].fan;
    lazyBits_[e / 64] &= ~(std::uint64_t{1} << (e % 64));
    if (--fanUsers_[fan] == 0) freeFans_.push_back(fan);
}

void Builder::Dequeue(std::uint32_t e, EdgeQueue& queue) {
    if (!queue.Contains(e)) return;
    ReleaseFan(e);
    queue.Remove(e);
}

// Requeues the touched edges kept at s (keptAtS_). Their costs all read the
// same planes around s: with few of them each edge gets its exact cost, read
// for all edges at once; with many, each gets the constant-time lower bound
// and a frozen copy of the planes for later.
void Builder::RequeueKeptAt(std::uint32_t s, EdgeQueue& queue) {
    // Below this many faces around s an exact cost is cheaper than the fan's
    // bookkeeping and the chance of computing it later anyway.
    constexpr std::size_t kLazyFaces = 24;
    if (keptAtS_.empty()) return;
    std::uint32_t fan;
    if (freeFans_.empty()) {
        fan = static_cast<std::uint32_t>(fans_.size());
        fans_.emplace_back();
        fanUsers_.push_back(0);
    } else {
        fan = freeFans_.back();
        freeFans_.pop_back();
    }
    PlaneFan& around = fans_[fan];
    aroundS_.clear();
    for (std::uint32_t h : vertexFaces_[s]) aroundS_.push_back(planes_[h]);
    around.Assign(p_[s], aroundS_);
    for (std::uint32_t side : keptAtS_) ReleaseFan(side);
    if (around.Size() < kLazyFaces) {
        removedAtS_.clear();
        for (std::uint32_t side : keptAtS_) removedAtS_.push_back(p_[edges_[side].r]);
        batchCosts_.resize(keptAtS_.size());
        around.Costs(removedAtS_, batchCosts_);
        for (std::size_t i = 0; i < keptAtS_.size(); ++i)
            queue.Push(keptAtS_[i], batchCosts_[i]);
        freeFans_.push_back(fan);
        return;
    }
    around.PrepareLowerBound();
    for (std::uint32_t side : keptAtS_) {
        const std::uint32_t r = edges_[side].r;
        queue.Push(side, around.LowerBound(p_[r]));
        lazy_[side] = {fan, r};
        lazyBits_[side / 64] |= std::uint64_t{1} << (side % 64);
        ++fanUsers_[fan];
    }
}

void Builder::Emit(std::uint32_t face) {
    faces_[face].emitted = 1;
    newPosition_[face] = --nextSlot_;
}

void Builder::Collapse(std::uint32_t e, EdgeQueue& queue) {
    const std::uint32_t r = edges_[e].r, s = edges_[e].s;
    const std::uint32_t f1 = edges_[e].f1, f2 = edges_[e].f2;

    // Every face around r moves to s; those that stay get the plane of their
    // new corners. The planes of the faces that were around s already are
    // unchanged, as are their corners.
    for (std::uint32_t g : vertexFaces_[r]) {
        FaceState& face = faces_[g];
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (face.corner[k] == r) face.corner[k] = s;
            Edge& side = edges_[face.side[k]];
            if (side.r == r) side.r = s;
            if (side.s == r) side.s = s;
        }
        if (g != f1 && g != f2) planes_[g] = FacePlane(p_, face.corner[0], face.corner[1], face.corner[2]);
    }
    vertexFaces_.Remove(s, f1, f2);
    vertexFaces_.AppendFrom(s, r, [&](std::uint32_t f) { return f != f1 && f != f2; });
    for (std::uint32_t f : {f1, f2}) {
        const FaceState& face = faces_[f];
        for (std::uint32_t w : face.corner)
            if (w != r && w != s) vertexFaces_.Remove(w, f, f);
    }
    MendSides(f1, e, queue);
    MendSides(f2, e, queue);

    // Every queued side of every face around s is requeued in turn, an edge
    // shared by two such faces twice. Nothing a cost reads changes meanwhile and
    // only an edge's last key decides its place, so each edge gets its cost
    // once and one key with the sequence number of its last requeue.
    const std::uint32_t firstSequence = queue.NextSequence();
    touched_.clear();
    for (std::uint32_t h : vertexFaces_[s]) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t side = faces_[h].side[k];
            if (!queue.Contains(side)) continue;
            if (queue.Sequence(side) < firstSequence) touched_.push_back(side);
            queue.Renumber(side);
        }
    }
    keptAtS_.clear();
    for (std::uint32_t side : touched_) {
        if (edges_[side].s == s) {
            keptAtS_.push_back(side);
        } else {
            ReleaseFan(side);
            queue.Push(side, Cost(side));
        }
    }
    RequeueKeptAt(s, queue);

    Emit(f1);
    Emit(f2);
    // Faces that vanished earlier are left out too; with valid input none is
    // still listed, and leaving them out keeps every step inside the live faces.
    const auto first = static_cast<std::uint32_t>(out_.recordFaces.size());
    for (std::uint32_t f : vertexFaces_[r])
        if (!faces_[f].emitted) out_.recordFaces.push_back(f);
    out_.records.push_back({r, s, first, static_cast<std::uint32_t>(out_.recordFaces.size()) - first});
}

// Numbers the edges in the order of their first appearance among the faces'
// sides (face by face, side k from corner k to corner k + 1), each with the
// first face that has it and the last other face that has it (a third face on
// one edge replaces the second). One pass per vertex finds, among the sides
// whose lower end is that vertex, each side's first occurrence, found in
// order because a vertex's face list ascends; a pass over the faces then
// numbers the first occurrences. Linear in the faces, whatever the valences.
void Builder::NumberEdges() {
    const auto faceCount = static_cast<std::uint32_t>(initial_.size());
    // Pass 1: side[k] of each face is the index (3 f + k) of the first side
    // joining the same two vertices, itself for a first occurrence.
    struct Mark {
        std::uint32_t lo;         // the vertex whose sides marked this entry
        std::uint32_t firstSide;  // first side from lo to this entry's vertex
    };
    std::vector<Mark> marks(vertexFaces_.VertexCount(), Mark{kNone, kNone});
    for (std::size_t v = 0; v < vertexFaces_.VertexCount(); ++v) {
        const auto lo = static_cast<std::uint32_t>(v);  // only vertices below 2^32 have faces
        std::uint32_t previous = kNone;
        for (std::uint32_t f : vertexFaces_[lo]) {
            if (f == previous) continue;  // a face listed twice repeats a corner
            previous = f;
            const Face& face = initial_[f];
            const std::uint32_t corners[3] = {face.a, face.b, face.c};
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t a = corners[k], b = corners[(k + 1) % 3];
                if (std::min(a, b) != lo) continue;
                Mark& mark = marks[std::max(a, b)];
                if (mark.lo != lo) mark = {lo, 3 * f + k};
                faces_[f].side[k] = mark.firstSide;
            }
        }
    }
    marks = {};
    // Pass 2: first occurrences take the next number in face order; a later
    // side finds its edge on the earlier face, already numbered.
    edges_.reserve(initial_.size() * 3 / 2 + 3);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = initial_[f];
        const std::uint32_t corners[3] = {face.a, face.b, face.c};
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t first = faces_[f].side[k];
            if (first == 3 * f + k) {
                const std::uint32_t a = corners[k], b = corners[(k + 1) % 3];
                faces_[f].side[k] = static_cast<std::uint32_t>(edges_.size());
                edges_.push_back({std::min(a, b), std::max(a, b), f, kNone});
            } else {
                const std::uint32_t e = faces_[first / 3].side[first % 3];
                edges_[e].f2 = f;
                faces_[f].side[k] = e;
            }
        }
    }
}

CollapseSequence Builder::Run(std::uint32_t sequenceLimit) {
    const auto faceCount = static_cast<std::uint32_t>(initial_.size());
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const Face& face = initial_[f];
        planes_[f] = FacePlane(p_, face.a, face.b, face.c);
        faces_[f].corner[0] = face.a;
        faces_[f].corner[1] = face.b;
        faces_[f].corner[2] = face.c;
    }
    NumberEdges();

    std::vector<float> costs(edges_.size());
    for (std::uint32_t e = 0; e < edges_.size(); ++e) costs[e] = Cost(e);
    EdgeQueue queue(costs, sequenceLimit);
    costs = {};
    lazy_.resize(edges_.size());
    lazyBits_.assign(edges_.size() / 64 + 1, 0);

    nextSlot_ = faceCount;
    for (std::uint32_t e = queue.Front(); e != kNone; e = queue.Front()) {
        // Every queued key is at most its edge's cost with the same sequence
        // number, so a front key that is exact is the least of all costs: the
        // front of the sorted list. A lower bound at the front gets its cost.
        if (IsLazy(e)) {
            const float cost = fans_[lazy_[e].fan].Cost(p_[lazy_[e].removed]);
            ReleaseFan(e);
            queue.RaiseFront(cost);
            continue;
        }
        queue.PopFront();
        if (!Collapsible(e)) continue;
        // A collapse renumbers at most the three sides of each face around
        // its two ends. Within kMaxFaces there is always room.
        const std::uint64_t renumbers = 3 * (std::uint64_t{vertexFaces_[edges_[e].r].size()} + vertexFaces_[edges_[e].s].size());
        if (!queue.MakeRoom(renumbers)) break;
        Collapse(e, queue);
    }

    out_.nextSlot = nextSlot_;
    out_.faces.resize(faceCount);
    std::uint32_t slot = nextSlot_;
    for (std::uint32_t f = 0; f < faceCount; ++f)
        if (!faces_[f].emitted) newPosition_[f] = --slot;
    for (std::uint32_t f = 0; f < faceCount; ++f) out_.faces[newPosition_[f]] = initial_[f];
    for (std::uint32_t& f : out_.recordFaces) f = newPosition_[f];
    return std::move(out_);
}

bool Indexable(std::span<const Point3> positions, std::span<const std::uint32_t> rings,
               std::span<const Face> faces) {
    if (rings.size() < positions.size()) return false;
    if (faces.size() > kMaxFaces) return false;
    const std::size_t count = positions.size();
    return std::all_of(faces.begin(), faces.end(), [count](const Face& f) {
        return f.a < count && f.b < count && f.c < count;
    });
}

}  // namespace

CollapseSequence BuildCollapseSequence(std::span<const Point3> positions,
                                       std::span<const std::uint32_t> rings,
                                       std::span<const Face> faces, std::uint32_t sequenceLimit) {
    if (!Indexable(positions, rings, faces)) {
        CollapseSequence unchanged;
        unchanged.faces.assign(faces.begin(), faces.end());
        unchanged.nextSlot = static_cast<std::uint32_t>(faces.size());
        return unchanged;
    }
    return Builder(positions, rings, faces).Run(sequenceLimit);
}

}  // namespace fx
