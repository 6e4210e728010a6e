/*
 * Holds the fixed list that ties picture ids to file names, and derives two things from names: a
 * numeric key for playing cards and the folder for a display ratio. The table is constant data
 * handed out by reference, so callers share one copy and nothing here changes after start-up. The
 * card key is worked out from the text of a name alone, without looking it up in the table. The
 * ratio list and the folder function belong together: a ratio taken from the list gives the name
 * of the folder that holds that set.
 */
#include "canvas/skin/ImageTable.h"

#include <QStringList>

namespace canvas {
namespace manager {

namespace {

// Each row's position equals its id, so a row put in the middle means renumbering what follows,
// and anything that stores an id must follow. The array length is kImageTableSize: one row too
// many does not compile, while one too few compiles and leaves a last row with id 0 and a null
// name. Spelling and letter case are part of the name, as in "8/8_HT" beside "8/8_ch", because a
// case-sensitive file system tells them apart. Decode the names as UTF-8; many are not ASCII.
const std::array<tagImg, kImageTableSize> kTable {{
    {0, "bubble/分享与评论"},
    {1, "bubble/分享与评论_小"},
    {2, "bubble/勾选1"},
    {3, "bubble/圆形泡_涨"},
    {4, "bubble/圆形泡_跌"},
    {5, "bubble/大盘中线_平"},
    {6, "bubble/大盘中线_涨"},
    {7, "bubble/大盘中线_跌"},
    {8, "bubble/大盘分时_平"},
    {9, "bubble/大盘分时_涨"},
    {10, "bubble/大盘分时_跌"},
    {11, "bubble/心形泡_涨"},
    {12, "bubble/心形泡_跌"},
    {13, "bubble/推荐股票涨"},
    {14, "bubble/推荐股票跌"},
    {15, "bubble/方形泡_涨"},
    {16, "bubble/方形泡_跌"},
    {17, "bubble/未选"},
    {18, "bubble/未选圆"},
    {19, "bubble/选中"},
    {20, "magic/pukepai/10/10"},
    {21, "magic/pukepai/10/10_ch"},
    {22, "magic/pukepai/10/10_fp"},
    {23, "magic/pukepai/10/10_ht"},
    {24, "magic/pukepai/3/3"},
    {25, "magic/pukepai/3/3_ch"},
    {26, "magic/pukepai/3/3_fp"},
    {27, "magic/pukepai/3/3_ht"},
    {28, "magic/pukepai/4/4"},
    {29, "magic/pukepai/4/4_ch"},
    {30, "magic/pukepai/4/4_fp"},
    {31, "magic/pukepai/4/4_ht"},
    {32, "magic/pukepai/5/5"},
    {33, "magic/pukepai/5/5_ch"},
    {34, "magic/pukepai/5/5_fp"},
    {35, "magic/pukepai/5/5_ht"},
    {36, "magic/pukepai/6/6"},
    {37, "magic/pukepai/6/6_ch"},
    {38, "magic/pukepai/6/6_fp"},
    {39, "magic/pukepai/6/6_ht"},
    {40, "magic/pukepai/7/7"},
    {41, "magic/pukepai/7/7_ch"},
    {42, "magic/pukepai/7/7_fp"},
    {43, "magic/pukepai/7/7_ht"},
    {44, "magic/pukepai/8/8"},
    {45, "magic/pukepai/8/8_HT"},
    {46, "magic/pukepai/8/8_ch"},
    {47, "magic/pukepai/8/8_fp"},
    {48, "magic/pukepai/9/9"},
    {49, "magic/pukepai/9/9_ch"},
    {50, "magic/pukepai/9/9_fp"},
    {51, "magic/pukepai/9/9_ht"},
    {52, "magic/pukepai/A/A"},
    {53, "magic/pukepai/A/A_CH"},
    {54, "magic/pukepai/A/A_FP"},
    {55, "magic/pukepai/A/A_HT"},
    {56, "magic/pukepai/J/J"},
    {57, "magic/pukepai/J/J_CH"},
    {58, "magic/pukepai/J/J_FP"},
    {59, "magic/pukepai/J/J_HT"},
    {60, "magic/pukepai/K/K"},
    {61, "magic/pukepai/K/K_FP"},
    {62, "magic/pukepai/K/k_ch"},
    {63, "magic/pukepai/K/k_ht"},
    {64, "magic/pukepai/Q/Q"},
    {65, "magic/pukepai/Q/Q_CH"},
    {66, "magic/pukepai/Q/Q_FP"},
    {67, "magic/pukepai/Q/Q_HT"},
    {68, "magic/pukepai/大王"},
    {69, "magic/pukepai/小王"},
    {70, "magic/右底"},
    {71, "magic/左上底"},
    {72, "magic/左下"},
    {73, "magic/左中底"},
    {74, "magic/影"},
    {75, "magic/指针"},
    {76, "magic/板块列表默认底"},
    {77, "magic/红底"},
    {78, "magic/绿底"},
    {79, "magic/节点"},
    {80, "magic/表头底"},
    {81, "magic/表格标题底"},
    {82, "magic/选中变红底"},
    {83, "magic/选中变绿底"},
    {84, "magic/饼"},
    {85, "magic/饼01"},
    {86, "magic/魔方"},
    {87, "sector/A_按下"},
    {88, "sector/A_滑过"},
    {89, "sector/A_默认"},
    {90, "sector/b"},
    {91, "sector/b_h"},
    {92, "sector/交集"},
    {93, "sector/交集带底"},
    {94, "sector/保存_按下"},
    {95, "sector/保存_滑过"},
    {96, "sector/保存_默认"},
    {97, "sector/删除板块_按下"},
    {98, "sector/删除板块_滑过"},
    {99, "sector/删除板块_默认"},
    {100, "sector/回传_滑过"},
    {101, "sector/回传_默认"},
    {102, "sector/回传符_按下"},
    {103, "sector/左右底"},
    {104, "sector/差集"},
    {105, "sector/差集带底"},
    {106, "sector/并集"},
    {107, "sector/并集带底"},
    {108, "sector/底"},
    {109, "sector/效果图"},
    {110, "sector/板块计算减号"},
    {111, "sector/板块计算加号"},
    {112, "sector/板块计算勾"},
    {113, "sector/板块计算空"},
    {114, "sector/板块计算选中"},
    {115, "01"},
    {116, "02"},
    {117, "P01001_页面底图01"},
    {118, "P01003_上边条按钮"},
    {119, "P01003_上边条按钮_滑过"},
    {120, "P01004_下边条按钮"},
    {121, "P01004_下边条按钮_滑过"},
    {122, "PC01001_左边条按钮"},
    {123, "PC01001_左边条按钮_滑过"},
    {124, "PC01002_右边条按钮"},
    {125, "PC01002_右边条按钮_滑过"},
    {126, "PC01013_右下导航标签按钮底图"},
    {127, "PC01013_左下导航标签按钮底图"},
    {128, "PC01014_登录ICON"},
    {129, "PC01015_商店ICON"},
    {130, "PC01016_微博ICON"},
    {131, "PC01017_分享ICON"},
    {132, "PC01020_指数列表底图"},
    {133, "PC01022_指数列表涨跌绿底图"},
    {134, "PC01023_指数列表涨跌红底图"},
    {135, "PC01025_高亮选中"},
    {136, "PC01026_未选中"},
    {137, "PC01027_指标栏高亮选中标签"},
    {138, "PC01028_指标栏未选中标签"},
    {139, "PC01029_逐秒标签高亮选中"},
    {140, "PC01030_逐秒标签未选中"},
    {141, "PC01031_诺诺"},
    {142, "PC01035_换肤翻角"},
    {143, "PC01036_金币"},
    {144, "PC01037蓝币"},
    {145, "PC01038_魔方按钮"},
    {146, "PC01038_魔方按钮0"},
    {147, "PC01039_收缩指数列表按钮"},
    {148, "PC01043_指标栏高拖动钮"},
    {149, "PC01044_指标栏隐藏钮"},
    {150, "PG01007_分时指标底图"},
    {151, "bei"},
    {152, "cha"},
    {153, "chacha"},
    {154, "chacha_h"},
    {155, "daili"},
    {156, "denglu"},
    {157, "edit_down"},
    {158, "edit_down_h"},
    {159, "edit_up"},
    {160, "edit_up_h"},
    {161, "fa2"},
    {162, "fs"},
    {163, "gou"},
    {164, "gou_menu"},
    {165, "help"},
    {166, "help_move"},
    {167, "index"},
    {168, "index_item"},
    {169, "information"},
    {170, "j01"},
    {171, "j02"},
    {172, "k"},
    {173, "k_h"},
    {174, "kong"},
    {175, "kuang"},
    {176, "logo"},
    {177, "m"},
    {178, "m_h"},
    {179, "menu_hover"},
    {180, "mk"},
    {181, "mk_h"},
    {182, "niu"},
    {183, "p01002_KovexLOGO"},
    {184, "p01003_空功能组按钮"},
    {185, "pc01008_最小化按扭"},
    {186, "pc010090_恢复按扭"},
    {187, "pc01009_最大化按扭"},
    {188, "pc01010_关闭按扭"},
    {189, "pc01011_功能地图按钮"},
    {190, "s"},
    {191, "s_h"},
    {192, "to_left"},
    {193, "to_left_move"},
    {194, "to_right"},
    {195, "to_right_move"},
    {196, "weixuan"},
    {197, "xuanzhong"},
    {198, "youxuan"},
    {199, "分时图底图"},
    {200, "加载全部数据"},
    {201, "加载全部数据_灰"},
    {202, "叉"},
    {203, "发布"},
    {204, "右底"},
    {205, "右底横向分隔线"},
    {206, "向上箭头"},
    {207, "向下箭头"},
    {208, "委托买卖头"},
    {209, "委托买卖底"},
    {210, "小底图_上"},
    {211, "小底图_下"},
    {212, "左底小01"},
    {213, "左底小02"},
    {214, "微博发布底图"},
    {215, "截图框"},
    {216, "拍照"},
    {217, "指数列表展开按钮"},
    {218, "指数列表展开按钮0"},
    {219, "指数列表表头"},
    {220, "指标栏展开"},
    {221, "更多按钮"},
    {222, "添加指标按钮"},
    {223, "滑动条"},
    {224, "滑动条线"},
    {225, "滑块"},
    {226, "滑过滑动条"},
    {227, "短条底"},
    {228, "翻角"},
    {229, "翻角02"},
    {230, "设置按钮"},
    {231, "选中底"},
    {232, "逐笔成交底"},
    {233, "高亮指数列表项"},
}};

} // namespace

// Returns the one constant array, so the reference and the name pointers in it stay valid for the
// whole run.
const std::array<tagImg, kImageTableSize> &imageTable()
{
    return kTable;
}

// Works on the text only and touches no file. "magic/pukepai/10/10_ht" gives rank 10 and suit 3,
// so 103; "magic/pukepai/K/k_ch" gives 131; the plain "magic/pukepai/A/A" has no suffix and gives
// 142. Dividing a key by 10 gives back the rank, and the remainder is the suit.
int cardKeyFromFileName(const QString &fileName)
{
    // Lower-casing comes first because the table mixes "_HT" with "_ht", and the comparisons below
    // know lower case only. Empty parts are kept, so a leading slash adds a part and the name no
    // longer counts as a card.
    const QStringList parts = fileName.toLower().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // The two jokers, such as "magic/pukepai/大王", have only three parts and leave here with -1, as
    // do the names of the other folders.
    if (parts.size() != 4)
        return -1;
    const QString &rankPart = parts.at(2);
    int rank = 0;
    for (const QChar c : rankPart) {
        // Only ASCII digits count, and reading stops at the first other character, so a letter
        // folder leaves the rank at 0 for the comparisons below.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        rank = rank * 10 + (c.unicode() - '0');
        // Stops a long run of digits from overflowing the int: a step starts from 1000 at most, so
        // the rank cannot pass 10009.
        if (rank > 1000)
            break;
    }
    // The whole part must equal the letter. A folder with neither leading digits nor one of these
    // letters keeps rank 0, and its key is then just the suit.
    if (rankPart == QLatin1String("j"))
        rank = 11;
    else if (rankPart == QLatin1String("q"))
        rank = 12;
    else if (rankPart == QLatin1String("k"))
        rank = 13;
    else if (rankPart == QLatin1String("a"))
        rank = 14;
    const QString &card = parts.at(3);
    // Suit 2 is the starting value because its pictures carry no suffix. The searches look
    // anywhere in the last part, which works as the rank text before the suffix contains none of
    // these letter pairs.
    int suit = 2;
    if (card.contains(QLatin1String("ht")))
        suit = 3;
    else if (card.contains(QLatin1String("fp")))
        suit = 0;
    else if (card.contains(QLatin1String("ch")))
        suit = 1;
    return rank * 10 + suit;
}

const std::vector<double> &drawnImageRatios()
{
    // The scales desktops are set to most; other ratios are drawn from these.
    static const std::vector<double> ratios {2.0, 1.5};
    // The list is built at the first call and lives until the program ends, so callers may keep
    // the reference.
    return ratios;
}

QString imageDirectoryAtRatio(const QString &imageDirectory, double ratio)
{
    // An exact comparison is enough, since 1.0 has an exact binary form; a ratio slightly off 1
    // would get a folder name of its own.
    if (ratio == 1.0)
        return imageDirectory;
    // The slash has to come off before the suffix goes on. Otherwise "schemas/img/" would become
    // "schemas/img/@2x", a folder inside the image directory instead of one beside it.
    QString directory = imageDirectory;
    const bool slash = directory.endsWith(QLatin1Char('/'));
    if (slash)
        directory.chop(1);
    // The number is written in its short form with a point, whatever the locale: 2.0 gives "@2x"
    // and 1.5 gives "@1.5x".
    directory += QStringLiteral("@%1x").arg(ratio);
    if (slash)
        directory += QLatin1Char('/');
    return directory;
}

} // namespace manager
} // namespace canvas
