#pragma once

#include <utility>
#include <vector>

#include <QByteArray>

namespace kxpeer {

// The micro-blog server's reply documents and payloads, written by the peer
// with its own code. Every item carries each attribute and element its
// record reads, each with a value of its own, so a field read from the wrong
// name shows.

// One element: attributes in order, a text and child elements.
struct PeerElement
{
    PeerElement() = default;
    explicit PeerElement(const QByteArray &elementName, const QByteArray &elementText = QByteArray())
        : name(elementName)
        , text(elementText)
    {
    }

    PeerElement &attr(const QByteArray &key, const QByteArray &value);
    PeerElement &add(const PeerElement &child);
    // A child element holding only a text.
    PeerElement &addText(const QByteArray &childName, const QByteArray &childText);

    // Empty when missing.
    QByteArray attribute(const QByteArray &key) const;
    bool hasAttribute(const QByteArray &key) const;
    // The first child of that name; null when there is none.
    const PeerElement *child(const QByteArray &childName) const;
    std::vector<const PeerElement *> childrenNamed(const QByteArray &childName) const;
    QByteArray childText(const QByteArray &childName) const;

    // Texts and attribute values escaped.
    QByteArray toXml() const;

    QByteArray name;
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    QByteArray text;
    std::vector<PeerElement> children;
};

// "<?xml version="1.0" encoding="UTF-8"?>" and the root "data" with the
// given attributes and children.
QByteArray replyDocument(const std::vector<PeerElement> &children,
                         const std::vector<std::pair<QByteArray, QByteArray>> &rootAttributes = {});

// Type 1 payload: two words (first, second), the text length, the text.
QByteArray blogReplyPayload(const QByteArray &text, quint32 first = 0, quint32 second = 0);
// The text as the service sends it for a request: the requested path in a
// url element, then the document.
QByteArray withUrlPrefix(const QByteArray &url, const QByteArray &document);
// Type 2 payload: three zero words, the XML length, the XML, the picture
// length, the picture.
QByteArray pictureReplyPayload(const QByteArray &xml, const QByteArray &picture);
// The picture reply's document: root "img" with its name and content type.
QByteArray pictureDocument(const QByteArray &name, const QByteArray &contentType);

// Items of every record kind, filled from the records' attribute and element
// tables; seed makes the values of one item differ from another's.
PeerElement postItem(int seed);
PeerElement postDetailItem(int seed);
// type < 0: no type attribute.
PeerElement commentItem(int seed, int type);
PeerElement userItem(int seed);
PeerElement profileItem(int seed);
PeerElement likeUserItem(int seed, int middleUsers, int totalCount);
PeerElement letterItem(int seed);
PeerElement letterGroupItem(int seed);
// name: "stock" or "stock_detail".
PeerElement stockItem(int seed, const QByteArray &name);
// name: "topic" or "topic_detail".
PeerElement topicItem(int seed, const QByteArray &name);
PeerElement userSettingItem(int seed);
PeerElement tipsItem(int seed);
PeerElement shortUrlItem(int seed);

PeerElement newsChannelItem(int seed);
PeerElement newsInfoItem(int seed);
// segments: 't' for a text part, 'i' for an image part, anything else for an
// element the reader skips.
PeerElement newsContentItem(int seed, const QByteArray &segments);
PeerElement newsCommentItem(int seed);
PeerElement newsShareItem(int seed);
PeerElement newsStringItem(const QByteArray &value);
// The acted-on item of each kind is present, whatever the type says.
PeerElement movementItem(int seed, const QByteArray &actionType);
PeerElement personalInfoItem(int seed);
// A "feed_groups" tree: each group holds feedsPerGroup feeds and
// groupsPerGroup sub-groups, levels deep (1: the root alone).
PeerElement subscribeGroupsItem(int seed, int levels, int feedsPerGroup, int groupsPerGroup);
// Groups nested levels deep with nothing else, built without recursion.
QByteArray nestedGroupsDocument(int levels);

} // namespace kxpeer
