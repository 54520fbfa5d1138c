// Cloud resolution, keypoint detectors and feature extractors of the pipeline. Bodies in
// core/impl/Features.hpp, instantiated in core/Features.cpp.
#ifndef VARDOK_CORE_FEATURES_H
#define VARDOK_CORE_FEATURES_H

#include <memory>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

namespace vardok {

/// Resolution of a cloud: the median distance between consecutive points in storage order, the last
/// point paired with the first. For even sizes it is the upper of the two middle values; clouds of
/// 0 or 1 point have resolution 0. Only x, y and z are read. The registration run and the
/// components below share this one rule, so their radii agree with the run's own resolution.
template <typename PointT>
double cloudResolution(const pcl::PointCloud<PointT>& cloud);

/// The same rule on a shared cloud; a null cloud has resolution 0.
template <typename PointT>
double cloudResolution(const std::shared_ptr<const pcl::PointCloud<PointT>>& cloud) {
    return cloud ? cloudResolution(*cloud) : 0.0;
}

template <typename PointT>
double cloudResolution(const std::shared_ptr<pcl::PointCloud<PointT>>& cloud) {
    return cloud ? cloudResolution(*cloud) : 0.0;
}

template <typename PointT>
class IKeypointDetector {
public:
    using PointCloud = pcl::PointCloud<PointT>;
    using PointCloudPtr = typename PointCloud::Ptr;

    virtual ~IKeypointDetector() = default;

    /// Returns a new cloud of keypoints, never null; empty when none are found or the detector refuses the cloud.
    virtual PointCloudPtr detect(const PointCloudPtr& cloud) = 0;
};

template <typename PointT, typename FeatureT>
class IFeatureExtractor {
public:
    using PointCloud = pcl::PointCloud<PointT>;
    using PointCloudPtr = typename PointCloud::Ptr;
    using NormalCloudPtr = pcl::PointCloud<pcl::Normal>::Ptr;
    using FeatureCloudPtr = typename pcl::PointCloud<FeatureT>::Ptr;

    virtual ~IFeatureExtractor() = default;

    /// One descriptor per keypoint when `keypoints` is not null, else one per cloud point; `normals`
    /// belong to `cloud`. Returns a new cloud, never null; empty when the estimation refuses its input.
    virtual FeatureCloudPtr extractFeatures(const PointCloudPtr& cloud, const PointCloudPtr& keypoints,
                                            const NormalCloudPtr& normals) = 0;

    /// `cloudResolution` of the cloud; 0 for a null cloud.
    static double computeCloudResolution(const PointCloudPtr& cloud) { return cloudResolution(cloud); }
};

/// ISS keypoints with radii scaled from the cloud's resolution; stateless, so one instance may serve
/// any number of registrations.
template <typename PointT>
class ISSKeypointDetector : public IKeypointDetector<PointT> {
public:
    using typename IKeypointDetector<PointT>::PointCloud;
    using typename IKeypointDetector<PointT>::PointCloudPtr;

    ~ISSKeypointDetector() override {}

    PointCloudPtr detect(const PointCloudPtr& cloud) override;
};

/// FPFH descriptors over the full cloud, with a radius of 5 times the full cloud's resolution also
/// when only keypoints are described; stateless.
template <typename PointT>
class FPFHFeatureExtractor : public IFeatureExtractor<PointT, pcl::FPFHSignature33> {
public:
    using Base = IFeatureExtractor<PointT, pcl::FPFHSignature33>;
    using typename Base::FeatureCloudPtr;
    using typename Base::NormalCloudPtr;
    using typename Base::PointCloud;
    using typename Base::PointCloudPtr;

    ~FPFHFeatureExtractor() override {}

    FeatureCloudPtr extractFeatures(const PointCloudPtr& cloud, const PointCloudPtr& keypoints,
                                    const NormalCloudPtr& normals) override;
};

// Bodies live in core/impl/Features.hpp; the pipeline's point type is compiled once in core/Features.cpp.
extern template double cloudResolution<pcl::PointXYZI>(const pcl::PointCloud<pcl::PointXYZI>&);
extern template class ISSKeypointDetector<pcl::PointXYZI>;
extern template class FPFHFeatureExtractor<pcl::PointXYZI>;

}  // namespace vardok

#endif
