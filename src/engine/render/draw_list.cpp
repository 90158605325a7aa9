/*
 * Turns the world's object tree into screen-space draw commands in two stages. A walk over the
 * tree first gathers cameras and drawable components, resolving layer, sorting order, alpha and
 * clip on the way down, and the gathered items are sorted once. Each usable camera then emits its
 * clears and offers the whole sorted list to a builder, which converts items to pixels and drops
 * those that would show nothing. The items point into the world, so the tree must stay unchanged
 * until the list is built; the finished commands hold copies and no longer depend on it.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace kaiwa {

namespace {

// Beyond this many pixels nothing can be on screen; clamping keeps float-to-int conversions
// defined for any value content or code may produce.
constexpr float kPixelLimit = 1.0e7f;

// Positive infinity becomes the upper limit; negative infinity and NaN both become the lower one,
// since NaN fails the comparison.
int edge(float v) {
  if (!std::isfinite(v))
    return v > 0.0f ? static_cast<int>(kPixelLimit) : -static_cast<int>(kPixelLimit);
  return static_cast<int>(std::lround(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

bool finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// An unset first box means that no clip applies yet, so the second one is taken as it is.
std::optional<Box> intersect(const std::optional<Box>& a, const Box& b) {
  if (!a) return b;
  return Box{{std::max(a->min.x, b.min.x), std::max(a->min.y, b.min.y)},
             {std::min(a->max.x, b.max.x), std::min(a->max.y, b.max.y)}};
}

// One drawable component with what it inherits from the tree.
struct Item {
  const GameObject* object;
  const Component* component;
  DrawRole role;
  Layer layer;
  int sorting;
  float alpha;
  std::optional<Box> clip;  // world units
};

// The three alphas multiply: a colour at 0.5 with an opaque tint on an item at 0.5 comes out at
// 0.25.
Color tinted(Color c, const Item& item) {
  const Color t = item.object->tint();
  return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * item.alpha};
}

struct Walk {
  std::vector<Item> items;
  std::vector<const Camera*> cameras;

  // Inherited values are passed by copy, so an override made here reaches this object and its
  // descendants but not its siblings. Alpha is the one that accumulates: 0.5 on a parent and 0.5
  // on a child give 0.25, while a layer or sorting order replaces the inherited one.
  void visit(const GameObject& o, Layer layer, int sorting, float alpha, std::optional<Box> clip) {
    if (!o.alive() || !o.activeInHierarchy()) return;  // an inactive object hides its subtree
    if (o.ownLayer()) layer = *o.ownLayer();
    if (o.ownSortingOrder()) sorting = *o.ownSortingOrder();
    alpha *= o.alpha();
    // Clip viewports are read before anything is gathered, so they also clip drawables on the same
    // object, whatever the order of its components.
    for (auto& c : o.components())
      if (c->drawRole() == DrawRole::ClipViewport && c->alive())
        clip = intersect(clip, static_cast<const ClipViewport*>(c.get())->worldBox());
    // Which children go behind this object's own drawables, read once: most objects have
    // few children, and reading a child's components is what the walk spends its time on.
    constexpr size_t kMarked = 64;
    const auto& children = o.children();
    uint64_t behind = 0;
    bool any_behind = false;
    // Visiting these children now puts their whole subtrees ahead of this object's items. The
    // later sort keeps that only within an equal layer and sorting order, so a child with a higher
    // order of its own still ends up in front.
    for (size_t i = 0; i < children.size(); ++i) {
      // An inactive child is not drawn either way (its flag lies next to its components').
      if (!children[i]->activeInHierarchy() || !behindParent(*children[i])) continue;
      // The mask has 64 bits and a shift by 64 or more is undefined, so children from index 64 on
      // are not recorded and are tested again below.
      if (i < kMarked) behind |= uint64_t{1} << i;
      any_behind = true;
      visit(*children[i], layer, sorting, alpha, clip);
    }
    // Must give the same answer as the loop above, or a child would be visited twice or left out.
    // When nothing was marked, the first test spares the rest.
    auto isBehind = [&](size_t i) {
      return any_behind &&
             (i < kMarked ? (behind >> i) & 1
                          : children[i]->activeInHierarchy() && behindParent(*children[i]));
    };
    for (auto& c : o.components()) {
      const DrawRole role = c->drawRole();
      if (role == DrawRole::None || role == DrawRole::ClipViewport || !c->alive()) continue;
      // The casts by role, here and in the builder, are unchecked: a component has to report the
      // role that belongs to its real type.
      if (role == DrawRole::Camera)
        cameras.push_back(static_cast<const Camera*>(c.get()));
      else
        items.push_back({&o, c.get(), role, layer, sorting, alpha, clip});
    }
    // Inactive children come through here as well, and visit returns at once for them.
    for (size_t i = 0; i < children.size(); ++i)
      if (!isBehind(i)) visit(*children[i], layer, sorting, alpha, clip);
  }

  // One live marked component is enough to move the object with its subtree; a raw image has no
  // say in it.
  static bool behindParent(const GameObject& o) {
    for (auto& c : o.components()) {
      // The role first: it is read from the component itself, whose liveness lives elsewhere.
      switch (c->drawRole()) {
        case DrawRole::TextLabel:
          if (static_cast<const TextLabel*>(c.get())->behind_parent && c->alive()) return true;
          break;
        case DrawRole::Sprite:
          if (static_cast<const Sprite*>(c.get())->behind_parent && c->alive()) return true;
          break;
        case DrawRole::UIImage:
          if (static_cast<const UIImage*>(c.get())->behind_parent && c->alive()) return true;
          break;
        default:
          break;
      }
    }
    return false;
  }
};

// Serves one camera. It keeps references to the view and the output list, so both must outlive it.
class Builder {
 public:
  Builder(const CameraView& view, PixelRect viewport, DrawListOptions options,
          std::vector<DrawCommand>& out)
      : view_(view), viewport_(viewport), options_(options), out_(out) {}

  void add(const Item& item) {
    PixelRect clip = viewport_;
    if (item.clip) {
      // World y points up and screen y down, so the top-left pixel corner comes from the smallest
      // x and the largest y.
      Vec2 tl = view_.toScreen({item.clip->min.x, item.clip->max.y});
      Vec2 br = view_.toScreen({item.clip->max.x, item.clip->min.y});
      clip = clip.intersect(pixelRect(tl.x, tl.y, br.x - tl.x, br.y - tl.y));
    }
    if (clip.empty()) return;
    const Component* c = item.component;
    switch (item.role) {
      case DrawRole::Sprite: {
        auto* s = static_cast<const Sprite*>(c);
        box(item, clip, s->size, s->color, s->texture, s->corner_radius, 1.0f);
        break;
      }
      case DrawRole::UIImage: {
        auto* u = static_cast<const UIImage*>(c);
        box(item, clip, u->size, u->color, u->texture, u->corner_radius,
            std::clamp(u->fill_amount, 0.0f, 1.0f));
        break;
      }
      case DrawRole::RawImage: {
        auto* r = static_cast<const RawImage*>(c);
        box(item, clip, r->size, r->color, r->texture, 0.0f, 1.0f);
        break;
      }
      case DrawRole::TextLabel:
        text(item, clip, *static_cast<const TextLabel*>(c));
        break;
      default:
        break;
    }
  }

 private:
  void box(const Item& item, PixelRect clip, Vec2 size, Color color, const std::string& texture,
           float radius, float fill) {
    DrawCommand d;
    d.color = tinted(color, item);
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(d.color.a > 0.0f) || !(fill > 0.0f)) return;
    Vec2 scale = item.object->worldScale();
    Vec2 centre = view_.toScreen(item.object->worldPosition());
    // Size 2 by 1 at scale 1 and 100 pixels per unit, centred at pixel (400, 300), gives 200 by
    // 100 with its corner at (300, 250).
    d.w = std::abs(size.x * scale.x) * view_.pixels_per_unit;
    d.h = std::abs(size.y * scale.y) * view_.pixels_per_unit;
    d.x = centre.x - d.w * 0.5f;
    d.y = centre.y - d.h * 0.5f;
    if (!finite(d.x, d.y, d.w, d.h) || !(d.w > 0.0f) || !(d.h > 0.0f)) return;
    // Tests just the filled part: 200 pixels at fill 0.25 count as the left 50. A box whose edges
    // round to the same pixel is empty and dropped too.
    if (pixelRect(d.x, d.y, d.w * fill, d.h).intersect(clip).empty()) return;
    d.kind = texture.empty() ? DrawKind::Shape : DrawKind::Image;
    d.texture = texture;
    d.flip_x = size.x * scale.x < 0.0f;
    d.flip_y = size.y * scale.y < 0.0f;
    // Corners stay circular under uneven scale by following the smaller axis: radius 0.1 at scale
    // (2, 1) and 100 pixels per unit is 10 pixels.
    float min_scale = std::min(std::abs(scale.x), std::abs(scale.y));
    d.radius = texture.empty() ? std::max(0.0f, radius * min_scale * view_.pixels_per_unit) : 0.0f;
    if (!std::isfinite(d.radius)) d.radius = 0.0f;
    d.fill = fill;
    d.clip = clip;
    out_.push_back(std::move(d));
  }

  void text(const Item& item, PixelRect clip, const TextLabel& t) {
    if (t.text.empty()) return;
    DrawCommand d;
    d.kind = DrawKind::Text;
    d.color = tinted(t.color, item);
    Color outline = tinted(t.outline_color, item);
    // A transparent text colour alone does not drop a label, as its outline may still show.
    if (!(d.color.a > 0.0f) && !(outline.a > 0.0f)) return;
    Vec2 scale = item.object->worldScale();
    Vec2 anchor = view_.toScreen(item.object->worldPosition() + t.offset * scale);
    // Font size, outline and bubble follow the vertical scale; the horizontal one affects the wrap
    // width and the offset across.
    const float unit = std::abs(scale.y) * view_.pixels_per_unit;
    if (!setLabelLayout(d.text, t, std::abs(scale.x) * view_.pixels_per_unit, unit) ||
        !std::isfinite(anchor.x) || !std::isfinite(anchor.y))
      return;
    d.x = anchor.x;
    d.y = anchor.y;
    d.text.color = d.color;
    d.text.outline_color = outline;
    float outline_px = t.outline_width * unit;
    d.text.outline_px = std::isfinite(outline_px)
                            ? static_cast<int>(std::lround(std::clamp(outline_px, 0.0f, 64.0f)))
                            : 0;
    d.text.align = t.align;
    d.text.valign = t.valign;
    // An invisible bubble leaves its fields at their defaults, so labels that differ only in
    // unseen bubble settings still compare equal.
    if (Color bubble = tinted(t.bubble_color, item); bubble.a > 0.0f) {
      auto pixels = [&](float v) {
        float p = v * unit;
        return std::isfinite(p) ? std::clamp(p, 0.0f, 4096.0f) : 0.0f;
      };
      d.text.bubble_color = bubble;
      d.text.bubble_radius_px = pixels(t.bubble_radius);
      d.text.bubble_pad_x_px = pixels(t.bubble_padding.x);
      d.text.bubble_pad_y_px = pixels(t.bubble_padding.y);
    }
    // Has to follow the layout and bubble steps, whose box height, font size and padding decide
    // how far the label can reach.
    if (options_.cull_hidden_labels && hiddenByClip(d.text, d.y, clip)) return;
    d.text.text = t.text;  // copied only for a label that is drawn
    d.clip = clip;
    out_.push_back(std::move(d));
  }

  // A label in a box of its own draws within its box's height above or below its anchor
  // (placeText never puts the block further, and cuts what passes the box), give or take its
  // bubble's padding, its outline and a line's overhang: outside its clip by more than that,
  // it draws nothing, and a scrolled timeline's hidden rows cost no command. A label without
  // a box may be as tall as its text, which is not known before the layout: it stays.
  static bool hiddenByClip(const TextStyle& style, float anchor_y, const PixelRect& clip) {
    if (!(style.max_h_px > 0.0f)) return false;
    // With a 40 pixel box, padding 4, outline 2 and font 20 the reach is 40 + 4 + 2 + 40 + 2 = 88,
    // so a clip from y 100 to 400 hides anchors above 12 or below 488.
    const float reach = style.max_h_px + style.bubble_pad_y_px +
                        static_cast<float>(style.outline_px + 2 * style.font_px + 2);
    return anchor_y + reach < static_cast<float>(clip.y) ||
           anchor_y - reach > static_cast<float>(clip.y + clip.h);
  }

  const CameraView& view_;
  PixelRect viewport_;
  DrawListOptions options_;
  std::vector<DrawCommand>& out_;
};

}  // namespace

// Expects a fresh style: without a positive box height, max_h_px and min_font_px keep what they
// held. On false nothing has been written.
bool setLabelLayout(TextStyle& style, const TextLabel& t, float unit_x, float unit_y) {
  const float px = t.font_size * unit_y;
  if (!std::isfinite(px) || px < 1.0f) return false;
  style.font_px = static_cast<int>(std::lround(std::min(px, static_cast<float>(kMaxFontPixels))));
  const float wrap = t.wrap_width * unit_x;
  style.wrap_px = std::isfinite(wrap) && wrap > 0.0f ? std::min(wrap, kPixelLimit) : 0.0f;
  style.line_spacing =
      std::isfinite(t.line_spacing) ? std::clamp(t.line_spacing, 0.0f, 100.0f) : 1.0f;
  if (float box = t.max_height * unit_y; std::isfinite(box) && box > 0.0f) {
    style.max_h_px = std::min(box, kPixelLimit);
    // Without a smallest size the full size is used, so the font does not shrink. At 100 pixels
    // per unit, font 0.3 with minimum 0.12 gives 30 and 12; a minimum above the font size is cut
    // to it.
    float min_px = t.min_font_size > 0.0f ? t.min_font_size * unit_y : px;
    if (!std::isfinite(min_px)) min_px = px;
    style.min_font_px =
        std::clamp(static_cast<int>(std::lround(std::min(min_px, px))), 1, style.font_px);
  }
  return true;
}

LayoutBox TextStyle::layoutBox() const {
  // The wrap width is floored to whole pixels, so 300.7 becomes 300, and 0 stays 0, meaning no
  // wrapping.
  return {std::floor(std::min(wrap_px, kMaxLinePixels)), max_h_px,
          std::min(font_px, kMaxFontPixels), min_font_px, line_spacing};
}

PixelRect PixelRect::intersect(const PixelRect& o) const {
  int x0 = std::max(x, o.x);
  int y0 = std::max(y, o.y);
  int x1 = std::min(x + w, o.x + o.w);
  int y1 = std::min(y + h, o.y + o.h);
  // Rectangles that do not overlap give a width or height of 0, which empty() reports.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect PixelRect::unite(const PixelRect& o) const {
  // Two empty rectangles give the default one, whatever their positions.
  if (o.empty()) return empty() ? PixelRect{} : *this;
  if (empty()) return o;
  const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect pixelRect(float x, float y, float w, float h) {
  // Rounds the edges, not the width: x 0.4 with width 1.2 covers 0 to 2, and a neighbour starting
  // at 1.6 begins at 2, without gap or overlap. Swapping lets a negative width or height describe
  // the same area.
  int x0 = edge(x);
  int y0 = edge(y);
  int x1 = edge(x + w);
  int y1 = edge(y + h);
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

CameraView CameraView::of(const Camera& camera, Vec2 screen_size) {
  CameraView v;
  camera.viewportPixels(screen_size, v.x, v.y, v.w, v.h);
  v.centre = camera.object().worldPosition();
  // The orthographic size is half the visible height: 1080 pixels at size 5 give 108 pixels per
  // unit. A size of 0 or less gives 0, and buildDrawList skips that camera.
  v.pixels_per_unit =
      camera.orthographic_size > 0.0f ? v.h / (2.0f * camera.orthographic_size) : 0.0f;
  return v;
}

Vec2 CameraView::toScreen(Vec2 world) const {
  // The camera's centre lands in the middle of its viewport, and y is subtracted because screen y
  // grows downwards.
  return {x + w * 0.5f + (world.x - centre.x) * pixels_per_unit,
          y + h * 0.5f - (world.y - centre.y) * pixels_per_unit};
}

std::vector<DrawCommand> buildDrawList(const World& world, Vec2 screen_size,
                                       DrawListOptions options) {
  Walk walk;
  // Roots start on the Screen layer with order 0, full alpha and no clip, which hold until an
  // object sets its own.
  for (auto& root : world.roots()) walk.visit(*root, Layer::Screen, 0, 1.0f, std::nullopt);
  // The walk is in tree order; a stable sort by layer and sorting order keeps it within ties.
  std::stable_sort(walk.items.begin(), walk.items.end(), [](const Item& a, const Item& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.sorting < b.sorting;
  });

  // A camera adds at most two clears and one command per item, which is the bound reserved here.
  std::vector<DrawCommand> out;
  // A command is large: growing the list would move every one made so far several times.
  out.reserve(walk.cameras.size() * (walk.items.size() + 2));
  const PixelRect screen = pixelRect(0.0f, 0.0f, screen_size.x, screen_size.y);
  for (const Camera* camera : walk.cameras) {
    CameraView view = CameraView::of(*camera, screen_size);
    PixelRect viewport = pixelRect(view.x, view.y, view.w, view.h).intersect(screen);
    if (viewport.empty() || !(view.pixels_per_unit > 0.0f) || !std::isfinite(view.pixels_per_unit))
      continue;
    // The bars fill the entire screen, so they must come before the viewport's own clear; a camera
    // that covers the screen needs none.
    if (camera->letterbox.a > 0.0f && viewport != screen) {
      DrawCommand bars;
      bars.kind = DrawKind::Clear;
      bars.w = screen_size.x;
      bars.h = screen_size.y;
      bars.color = camera->letterbox;
      bars.clip = screen;
      out.push_back(std::move(bars));
    }
    DrawCommand clear;
    clear.kind = DrawKind::Clear;
    clear.x = static_cast<float>(viewport.x);
    clear.y = static_cast<float>(viewport.y);
    clear.w = static_cast<float>(viewport.w);
    clear.h = static_cast<float>(viewport.h);
    clear.color = camera->background;
    clear.clip = viewport;
    out.push_back(std::move(clear));
    Builder builder(view, viewport, options, out);
    for (const Item& item : walk.items) builder.add(item);
  }
  return out;
}

}  // namespace kaiwa
