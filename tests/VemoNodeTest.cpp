/*
 * Checks how nodes are linked into a tree, looked up, removed and positioned. A parent files its
 * children by name, and each child points back to its parent, so the tests look at both sides
 * after a change. The nodes are local variables: the tree links them but does not own them.
 */
#include <gtest/gtest.h>

#include "VemoException.h"
#include "VemoNode.h"
#include "VemoTestHelpers.h"

using namespace vemo;
using vemo_test::scene_error_of;

TEST(VemoNode, FreshNodeState) {
    Node n("n");
    EXPECT_EQ(n.get_name(), "n");
    EXPECT_TRUE(n.visible());
    EXPECT_EQ(n.get_zorder(), 0);
    EXPECT_EQ(n.get_parent(), nullptr);
    EXPECT_EQ(n.num_children(), 0);
    EXPECT_EQ(n.get_position().x, 0.0f);
    EXPECT_EQ(n.get_position().y, 0.0f);
}

TEST(VemoNode, AddChildTwiceKeepsFirstParent) {
    Node a("a"), b("b"), c("c");
    a.add_child(&c);
    // The error names the parent the child already has. The refused call must change neither
    // parent.
    EXPECT_EQ(scene_error_of([&] { b.add_child(&c); }), "c already was a child of a");
    EXPECT_EQ(c.get_parent(), &a);
    EXPECT_EQ(b.num_children(), 0);
    EXPECT_EQ(a.num_children(), 1);
}

TEST(VemoNode, IndexFollowsNameOrder) {
    // Added in reverse, so index 0 would be b if children were kept in the order of adding.
    Node parent("p"), b("b"), a("a");
    parent.add_child(&b);
    parent.add_child(&a);
    EXPECT_EQ(parent.get_child(0), &a);
    EXPECT_EQ(parent.get_child(1), &b);
    // Reading an index out of range gives null, while removing by such an index throws, as does a
    // name that is not found.
    EXPECT_EQ(parent.get_child(5), nullptr);
    EXPECT_EQ(parent.get_child(-1), nullptr);
    EXPECT_EQ(parent.get_child("b"), &b);
}

TEST(VemoNode, IndexErrors) {
    Node parent("p"), a("a"), b("b");
    parent.add_child(&a);
    parent.add_child(&b);
    EXPECT_EQ(scene_error_of([&] { parent.remove_child(5); }), "child index out of bounds.");
    EXPECT_EQ(scene_error_of([&] { parent.remove_child(-1); }), "child index out of bounds.");
    EXPECT_EQ(scene_error_of([&] { parent.remove_child(std::string("zz")); }), "zz does not exist.");
    EXPECT_EQ(scene_error_of([&] { parent.get_child(std::string("zz")); }), "zz does not exist.");
    // The failed removals above must leave both children in place.
    EXPECT_EQ(parent.num_children(), 2);
}

TEST(VemoNode, RemoveByIndexNameAndPointer) {
    Node parent("p"), a("a"), b("b"), c("c"), stranger("s"), other("o");
    parent.add_child(&c);
    parent.add_child(&a);
    parent.add_child(&b);
    EXPECT_EQ(parent.remove_child(0), &a);  // name order
    EXPECT_EQ(a.get_parent(), nullptr);
    EXPECT_EQ(parent.remove_child(std::string("c")), &c);
    EXPECT_EQ(c.get_parent(), nullptr);
    EXPECT_EQ(parent.num_children(), 1);

    // A node that is not a child comes back unchanged, its parent untouched.
    other.add_child(&stranger);
    EXPECT_EQ(parent.remove_child(&stranger), &stranger);
    EXPECT_EQ(stranger.get_parent(), &other);
    // The cast picks the overload that takes a node pointer. Null is returned as it came, without
    // an error.
    EXPECT_EQ(parent.remove_child(static_cast<Node*>(nullptr)), nullptr);

    EXPECT_EQ(parent.remove_child(&b), &b);
    EXPECT_EQ(b.get_parent(), nullptr);
    EXPECT_EQ(parent.num_children(), 0);
    // The node can be added again, also elsewhere.
    other.add_child(&b);
    EXPECT_EQ(b.get_parent(), &other);
}

// The first child keeps the entry for a name. The second only gets its parent pointer, so a node's
// parent being set does not prove that the parent counts it or can find it.
TEST(VemoNode, DuplicateNameIsLinkedButNotFiled) {
    Node parent("p"), first("x"), second("x");
    parent.add_child(&first);
    parent.add_child(&second);
    EXPECT_EQ(parent.num_children(), 1);
    EXPECT_EQ(parent.get_child("x"), &first);
    EXPECT_EQ(second.get_parent(), &parent);
    // Removing the unfiled one by pointer leaves it linked.
    EXPECT_EQ(parent.remove_child(&second), &second);
    EXPECT_EQ(second.get_parent(), &parent);
}

// The key is the name the child had when it was added; set_name does not file it again.
TEST(VemoNode, RenamedChildIsFoundUnderOldName) {
    Node parent("p"), child("old");
    parent.add_child(&child);
    child.set_name("new");
    EXPECT_EQ(scene_error_of([&] { parent.get_child(std::string("new")); }), "new does not exist.");
    EXPECT_EQ(parent.get_child("old"), &child);
}

// Deleting the children here would free local variables, so the parent may only clear the links.
TEST(VemoNode, RemoveAllChildrenUnlinksWithoutDeleting) {
    Node parent("p"), a("a"), b("b");
    parent.add_child(&a);
    parent.add_child(&b);
    parent.remove_all_children();
    EXPECT_EQ(parent.num_children(), 0);
    EXPECT_EQ(a.get_parent(), nullptr);
    EXPECT_EQ(b.get_parent(), nullptr);
}

TEST(VemoNode, AbsolutePositionAddsAncestors) {
    Node root("r"), mid("m"), leaf("l");
    root.set_position(Point(1, 1));
    mid.set_position(Point(10, 0));
    leaf.set_position(Point(5, 5));
    root.add_child(&mid);
    mid.add_child(&leaf);
    // Each ancestor's offset is added to the node's own: x is 1 + 10 + 5 = 16 and y is 1 + 0 + 5 =
    // 6.
    const Point p = leaf.get_absolute_position();
    EXPECT_FLOAT_EQ(p.x, 16.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
}
