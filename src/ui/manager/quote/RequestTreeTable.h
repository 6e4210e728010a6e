#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ui {
namespace manager {

// The request trees a data manager started, under their ids, with the
// receivers their answers go to. A cancelled tree stops its server requests
// at once; it is deleted at the next cancellation made outside an answer,
// so no tree is deleted while its own answer is on the stack. GUI thread
// only.
template<typename Tree, typename Receiver> class RequestTreeTable
{
public:
    RequestTreeTable() = default;
    // Deletes every tree, which cancels their server requests.
    ~RequestTreeTable()
    {
        m_receivers.clear();
        m_trees.clear();
        m_parked.clear();
    }
    RequestTreeTable(const RequestTreeTable &) = delete;
    RequestTreeTable &operator=(const RequestTreeTable &) = delete;

    // Keeps the tree in any case, so that its server requests end with the
    // table; the receiver only when the caller takes the id.
    Tree *add(int id, std::unique_ptr<Tree> tree, Receiver *receiver, bool answered)
    {
        Tree *root = tree.get();
        if (answered)
            m_receivers[id] = receiver;
        m_trees[id] = std::move(tree);
        return root;
    }

    // Whether a tree was found.
    bool cancel(int id)
    {
        m_receivers.erase(id);
        const auto found = m_trees.find(id);
        if (found == m_trees.end())
            return false;
        std::unique_ptr<Tree> tree = std::move(found->second);
        m_trees.erase(found);
        tree->stop();
        if (m_answering == 0)
            m_parked.clear();
        m_parked.push_back(std::move(tree));
        return true;
    }

    // The live tree of an id, null when there is none.
    Tree *tree(int id) const
    {
        const auto found = m_trees.find(id);
        return found == m_trees.end() ? nullptr : found->second.get();
    }

    // Calls deliver (receiver) when the id has one; cancellations made
    // inside it only park their trees.
    template<typename Deliver> void pass(int id, Deliver deliver)
    {
        const auto found = m_receivers.find(id);
        if (found == m_receivers.end() || !found->second)
            return;
        ++m_answering;
        deliver(found->second);
        --m_answering;
    }

    std::size_t parkedCount() const { return m_parked.size(); }

private:
    std::map<int, Receiver *> m_receivers;
    std::map<int, std::unique_ptr<Tree>> m_trees;
    // Cancelled trees waiting to be deleted.
    std::vector<std::unique_ptr<Tree>> m_parked;
    // Depth of answers being passed on.
    int m_answering = 0;
};

} // namespace manager
} // namespace ui
